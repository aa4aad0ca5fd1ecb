#pragma once

// The test process's one holder of the serial port catalogue's two variables, a small
// shared library of its own so that each test process has exactly one. It defines
// tintrix_port_variable_setting (portvariables.h), to which the dynamic linker binds every
// copy of the catalogue in the process: the test's own, QsApi's and Meterlink's. A value
// held here stands in place of the environment for all of them at once, and changes under
// one lock, so a listing on any thread sees one value whole. PortVariableScope
// (LinkFixtures.h) is the fixture tests use.

#include "portvariables.h"

#include <optional>
#include <string>

#define PORT_VARIABLE_HOLDER_EXPORT __attribute__((visibility("default")))

// What the process puts in place of the environment's value of a variable.
struct PortVariableSetting
{
    bool replacesEnvironment = false;  // false: the environment's value counts
    std::optional<std::string> value;  // with replacesEnvironment: the value, or its absence
};

// The setting in force for the variable, for restoring it later.
PORT_VARIABLE_HOLDER_EXPORT PortVariableSetting heldPortVariable(orv::PortVariable variable);

// Puts the setting in force for every listing that starts afterwards, on any thread.
PORT_VARIABLE_HOLDER_EXPORT void holdPortVariable(orv::PortVariable variable, const PortVariableSetting &setting);
