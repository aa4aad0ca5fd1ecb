/*
 * Keeps two settings in a table under one mutex, written and read through typed functions and read
 * by the catalogue through a callback.
 */
#include "PortVariableHolder.h"

#include <mutex>

namespace {

std::mutex settingsMutex;
PortVariableSetting settings[2];  // by orv::PortVariable

bool isVariable(int variable)
{
    return variable == int(orv::PortVariable::Ports) || variable == int(orv::PortVariable::PortsOnly);
}

} // namespace

PortVariableSetting heldPortVariable(orv::PortVariable variable)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings[int(variable)];
}

void holdPortVariable(orv::PortVariable variable, const PortVariableSetting &setting)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings[int(variable)] = setting;
}

int tintrix_port_variable_setting(int variable, void (*take)(void *context, const char *value), void *context)
{
    // A plain int arrives here, so it is checked before it indexes the table.
    if (!isVariable(variable))
        return 0;
    std::lock_guard<std::mutex> lock(settingsMutex);
    const PortVariableSetting &setting = settings[variable];
    if (!setting.replacesEnvironment)
        return 0;
    if (setting.value)
        take(context, setting.value->c_str());
    return 1;
}
