#include "portvariables.h"

#include <cstdlib>

// Weak: the deliverables carry no definition and need no library for one. Where a loaded
// object defines the function, every copy of the catalogue in the process is bound to it.
extern "C" int tintrix_port_variable_setting(int variable, void (*take)(void *context, const char *value),
                                             void *context) __attribute__((weak));

namespace orv {

namespace {

const char *environment_name(PortVariable variable)
{
    return variable == PortVariable::Ports ? "TINTRIX_SERIAL_PORTS" : "TINTRIX_SERIAL_PORTS_ONLY";
}

void take_value(void *context, const char *value)
{
    static_cast<std::optional<std::string> *>(context)->emplace(value);
}

} // namespace

std::optional<std::string> port_variable(PortVariable variable)
{
    std::optional<std::string> value;
    if (tintrix_port_variable_setting && tintrix_port_variable_setting(int(variable), take_value, &value))
        return value;
    const char *environment = std::getenv(environment_name(variable));
    return environment ? std::optional<std::string>(environment) : std::nullopt;
}

} // namespace orv
