#include "portvariables.h"

#include <cstdlib>
#include <mutex>

namespace orv {

namespace {

std::mutex settings_mutex;
PortVariableSetting ports_setting;
PortVariableSetting ports_only_setting;

const char *environment_name(PortVariable variable)
{
    return variable == PortVariable::Ports ? "TINTRIX_SERIAL_PORTS" : "TINTRIX_SERIAL_PORTS_ONLY";
}

PortVariableSetting &setting_of(PortVariable variable)
{
    return variable == PortVariable::Ports ? ports_setting : ports_only_setting;
}

} // namespace

std::optional<std::string> port_variable(PortVariable variable)
{
    std::lock_guard<std::mutex> lock(settings_mutex);
    const PortVariableSetting &setting = setting_of(variable);
    if (setting.replaces_environment)
        return setting.value;
    const char *value = std::getenv(environment_name(variable));
    return value ? std::optional<std::string>(value) : std::nullopt;
}

PortVariableSetting port_variable_setting(PortVariable variable)
{
    std::lock_guard<std::mutex> lock(settings_mutex);
    return setting_of(variable);
}

void set_port_variable(PortVariable variable, const PortVariableSetting &setting)
{
    std::lock_guard<std::mutex> lock(settings_mutex);
    setting_of(variable) = setting;
}

} // namespace orv
