/*
 * Turns the contract's enum values into file names, paths and script rows by using each value as
 * an index into a constant table built on first use.
 */
#include "bridge/script_contract.h"

#include <array>

const QString& exchangeFileName(Exchange file)
{
    // In the order of Exchange: Gateway is 5 and picks "gateway.dat". A name left out still
    // compiles, shifts those after it and leaves the last one empty.
    static const std::array<QString, 13> names{
        QStringLiteral("networkAdapterList.dat"),
        QStringLiteral("lastTimeNetworkAdapterList.dat"),
        QStringLiteral("selectedNetworkAdapterIndex.dat"),
        QStringLiteral("ipAddress.dat"),
        QStringLiteral("subnetMask.dat"),
        QStringLiteral("gateway.dat"),
        QStringLiteral("primaryDNS.dat"),
        QStringLiteral("dhcpEnabled.dat"),
        QStringLiteral("leaseComplete.dat"),
        QStringLiteral("networkAdapterConfiguration.dat"),
        QStringLiteral("staticIPAddress.dat"),
        QStringLiteral("enableStatic.dat"),
        QStringLiteral("enableDHCP.dat"),
    };
    return names.at(static_cast<std::size_t>(file));
}

QString exchangePath(Exchange file)
{
    // For example "work/data/gateway.dat", which resolves only while the start folder is current.
    return ScriptContract::dataDirectory + exchangeFileName(file);
}

const AdapterScriptFiles& adapterScriptFiles(AdapterScript script)
{
    using enum Exchange;
    // Rows follow AdapterScript's order. startAdapterScript discards whatever the last list names
    // before the script starts, so an input put there would be gone when the script reads it.
    static const std::array<AdapterScriptFiles, 4> table{{
        {QStringLiteral("networkAdapterList.vbs"), {}, {AdapterList}},
        {QStringLiteral("networkAdapterConfiguration.vbs"),
         {AdapterList, SelectedIndex},
         {IpAddress, SubnetMask, Gateway, PrimaryDNS, DhcpEnabled, LeaseComplete, Configuration}},
        {QStringLiteral("enableStatic.vbs"), {AdapterList, SelectedIndex, StaticIPAddress}, {StaticResult}},
        {QStringLiteral("enableDHCP.vbs"), {AdapterList, SelectedIndex}, {DHCPResult}},
    }};
    return table.at(static_cast<std::size_t>(script));
}
