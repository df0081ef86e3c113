#pragma once

#include <QString>

// Paths of the exchange files, relative to the directory the tool starts in,
// and the command lines of the adapter scripts.
namespace ExchangeNames {
inline const QString dataDirectory = QStringLiteral("work/data/");
inline const QString workDirectory = QStringLiteral("work/");
// Written while work/ is current, so relative to it.
inline const QString executeFlag = QStringLiteral("data/executeFlag.dat");

inline const QString networkAdapterList = QStringLiteral("work/data/networkAdapterList.dat");
inline const QString lastTimeNetworkAdapterList = QStringLiteral("work/data/lastTimeNetworkAdapterList.dat");
inline const QString selectedNetworkAdapterIndex = QStringLiteral("work/data/selectedNetworkAdapterIndex.dat");
inline const QString ipAddress = QStringLiteral("work/data/ipAddress.dat");
inline const QString subnetMask = QStringLiteral("work/data/subnetMask.dat");
inline const QString gateway = QStringLiteral("work/data/gateway.dat");
inline const QString primaryDNS = QStringLiteral("work/data/primaryDNS.dat");
inline const QString dhcpEnabled = QStringLiteral("work/data/dhcpEnabled.dat");
inline const QString networkAdapterConfiguration = QStringLiteral("work/data/networkAdapterConfiguration.dat");
inline const QString staticIPAddress = QStringLiteral("work/data/staticIPAddress.dat");
inline const QString enableStatic = QStringLiteral("work/data/enableStatic.dat");
inline const QString enableDHCP = QStringLiteral("work/data/enableDHCP.dat");
} // namespace ExchangeNames

namespace ScriptCommands {
inline const QString adapterList = QStringLiteral("wscript networkAdapterList.vbs");
inline const QString configuration = QStringLiteral("wscript networkAdapterConfiguration.vbs");
inline const QString staticAddress = QStringLiteral("wscript enableStatic.vbs");
inline const QString automaticAddress = QStringLiteral("wscript enableDHCP.vbs");
} // namespace ScriptCommands

// The words the scripts write.
namespace ResultWords {
inline const QString dhcpEnabled = QStringLiteral("有効");
inline const QString success = QStringLiteral("成功");
} // namespace ResultWords
