#pragma once

// The two variables the serial port catalogue reads, TINTRIX_SERIAL_PORTS and
// TINTRIX_SERIAL_PORTS_ONLY.
//
// The instrument link is a static library, so QsApi, Meterlink, the program and each test
// carry a copy of the catalogue of their own. Each copy reads the environment afresh on
// every listing, so that a program or a C caller that sets a variable before it calls gets
// what it set. A test cannot do that: changing the environment while a listing runs on
// another thread (QsApi's receiving thread, a worker of the program) races getenv. So a
// process may hold the variables in one place instead, by defining the function below; no
// deliverable defines it. The dynamic linker binds every copy's reference to that one
// definition as the copy loads, so a value held there counts for QsApi's and Meterlink's
// copies as for the caller's, and a process without it (the program, any third-party
// caller) reads the environment.

#include <optional>
#include <string>

namespace orv {

enum class PortVariable
{
    Ports = 0,      // TINTRIX_SERIAL_PORTS: the entries listed first
    PortsOnly = 1,  // TINTRIX_SERIAL_PORTS_ONLY: "1" leaves the system's devices out
};

// The variable's value, or nothing when it is absent: the value the process holds, or
// else the environment's.
std::optional<std::string> port_variable(PortVariable variable);

} // namespace orv

extern "C" {

// Hands the value the process holds for the variable (an orv::PortVariable) to take, with
// the context, while the value cannot change. Returns 0 when the process holds nothing for
// the variable, so that the environment counts; 1 when it holds a setting, calling take
// with its value, or not at all when the setting is that the variable is absent.
__attribute__((visibility("default"))) int
tintrix_port_variable_setting(int variable, void (*take)(void *context, const char *value), void *context);
}
