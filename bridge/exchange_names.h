/*
 * Fixes the paths of the files through which the tool and its scripts exchange data. They are
 * joined from two directory prefixes and are plain relative strings, so they hold only while the
 * start directory is current, apart from the flag's path.
 */
#pragma once

#include <QString>

// Paths of the exchange files, relative to the directory the tool starts in.
namespace ExchangeNames {
// The closing slash is needed, as paths are formed by plain concatenation: "work/" and "data/" and
// "ipAddress.dat". The prefixes must stay above the names built from them, since initialization
// follows this order.
inline const QString workDirectory = QStringLiteral("work/");
inline const QString dataDirectory = workDirectory + QStringLiteral("data/");
// Written while work/ is current, so relative to it.
inline const QString executeFlag = QStringLiteral("data/executeFlag.dat");

inline const QString networkAdapterList = dataDirectory + QStringLiteral("networkAdapterList.dat");
// Not listed in the table of adapterScriptFiles, so starting an adapter script does not remove it.
inline const QString lastTimeNetworkAdapterList = dataDirectory + QStringLiteral("lastTimeNetworkAdapterList.dat");
inline const QString selectedNetworkAdapterIndex = dataDirectory + QStringLiteral("selectedNetworkAdapterIndex.dat");
inline const QString ipAddress = dataDirectory + QStringLiteral("ipAddress.dat");
inline const QString subnetMask = dataDirectory + QStringLiteral("subnetMask.dat");
inline const QString gateway = dataDirectory + QStringLiteral("gateway.dat");
inline const QString primaryDNS = dataDirectory + QStringLiteral("primaryDNS.dat");
inline const QString dhcpEnabled = dataDirectory + QStringLiteral("dhcpEnabled.dat");
inline const QString networkAdapterConfiguration = dataDirectory + QStringLiteral("networkAdapterConfiguration.dat");
inline const QString staticIPAddress = dataDirectory + QStringLiteral("staticIPAddress.dat");
inline const QString enableStatic = dataDirectory + QStringLiteral("enableStatic.dat");
inline const QString enableDHCP = dataDirectory + QStringLiteral("enableDHCP.dat");
} // namespace ExchangeNames
