/*
 * Holds the fixed table that ties each adapter script to its file name and exchange files, built
 * on the first call and handed out by reference.
 */
#include "bridge/adapter_scripts.h"

#include "bridge/exchange_names.h"

#include <array>

const AdapterScriptFiles& adapterScriptFiles(AdapterScript script)
{
    using namespace ExchangeNames;
    static const std::array<AdapterScriptFiles, 4> table{{
        {QStringLiteral("networkAdapterList.vbs"), {}, {networkAdapterList}},
        {QStringLiteral("networkAdapterConfiguration.vbs"),
         {networkAdapterList, selectedNetworkAdapterIndex},
         {ipAddress, subnetMask, gateway, primaryDNS, dhcpEnabled, networkAdapterConfiguration}},
        {QStringLiteral("enableStatic.vbs"),
         {networkAdapterList, selectedNetworkAdapterIndex, staticIPAddress},
         {enableStatic}},
        {QStringLiteral("enableDHCP.vbs"), {networkAdapterList, selectedNetworkAdapterIndex}, {enableDHCP}},
    }};
    // The enumerator's value is the row number, unchecked, so rows must keep the enum's order:
    // AutomaticAddress is 3 and picks enableDHCP.vbs.
    return table[static_cast<std::size_t>(script)];
}
