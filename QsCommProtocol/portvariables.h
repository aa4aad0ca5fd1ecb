#pragma once

// The two variables the serial port catalogue reads, TINTRIX_SERIAL_PORTS and
// TINTRIX_SERIAL_PORTS_ONLY, held once for the whole process.
//
// The instrument link is a static library, so QsApi, Meterlink, the program and each test
// carry a copy of the catalogue of their own; they all read the variables here, in this
// one shared library, under its one lock. A value set here stands in place of the
// environment for every copy alike; without one, the environment is read afresh on every
// call, so that a program or a C caller that sets it before it calls still gets what it
// set. Setting a value here never touches the environment: changing the environment while
// a listing runs on another thread would race getenv.

#include <optional>
#include <string>

#define ORV_PORT_VARIABLES_EXPORT __attribute__((visibility("default")))

namespace orv {

enum class PortVariable
{
    Ports,      // TINTRIX_SERIAL_PORTS: the entries listed first
    PortsOnly,  // TINTRIX_SERIAL_PORTS_ONLY: "1" leaves the system's devices out
};

// What the process puts in place of the environment's value of a variable.
struct PortVariableSetting
{
    bool replaces_environment = false;  // false: the environment's value counts
    std::optional<std::string> value;   // with replaces_environment: the value, or its absence
};

// The variable's value, or nothing when it is absent.
ORV_PORT_VARIABLES_EXPORT std::optional<std::string> port_variable(PortVariable variable);

// The setting in force for the variable, for restoring it later.
ORV_PORT_VARIABLES_EXPORT PortVariableSetting port_variable_setting(PortVariable variable);

// Puts the setting in force for every listing that starts afterwards, on any thread.
ORV_PORT_VARIABLES_EXPORT void set_port_variable(PortVariable variable, const PortVariableSetting &setting);

} // namespace orv
