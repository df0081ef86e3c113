#include "bridge/adapter_scripts.h"

#include "bridge/exchange_names.h"

#include <array>

namespace {

struct AdapterScript {
    const QString& commandLine;
    QStringList outputs;
};

const std::array<AdapterScript, 4>& adapterScripts()
{
    using namespace ExchangeNames;
    static const std::array<AdapterScript, 4> scripts{{
        {ScriptCommands::adapterList, {networkAdapterList}},
        {ScriptCommands::configuration,
         {ipAddress, subnetMask, gateway, primaryDNS, dhcpEnabled, networkAdapterConfiguration}},
        {ScriptCommands::staticAddress, {enableStatic}},
        {ScriptCommands::automaticAddress, {enableDHCP}},
    }};
    return scripts;
}

} // namespace

QStringList scriptOutputs(const QString& commandLine)
{
    for (const AdapterScript& script : adapterScripts()) {
        if (script.commandLine == commandLine) {
            return script.outputs;
        }
    }
    return {};
}
