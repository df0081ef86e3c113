#pragma once

#include <QList>
#include <QString>

// What the tool and the adapter scripts agree on, in one table: the folder
// they share, each exchange file, the words the tool looks for in them, and
// what each script reads and leaves. The scripts' copy of the files and the
// words is work/exchange_files.sh; tests/script_contract_test.cpp holds the
// two together and runs each script to see that it leaves what the table
// says. The handlers name a file only through this table.

// The four adapter scripts in work/.
enum class AdapterScript { AdapterList, Configuration, StaticAddress, AutomaticAddress };

// The exchange files, by what they hold.
enum class Exchange {
    AdapterList, // the list script's: one adapter a line
    LastTimeAdapterList, // the tool's own: the list it showed last
    SelectedIndex, // the tool's: the line of the chosen adapter
    IpAddress, // the configuration script's, from here ...
    SubnetMask,
    Gateway,
    PrimaryDNS,
    DhcpEnabled,
    LeaseComplete, // whether a lease brought all its profile takes from one
    Configuration, // ... to here: the readable description
    StaticIPAddress, // the tool's: the address to set
    StaticResult, // enableStatic.vbs's outcome
    DHCPResult, // enableDHCP.vbs's outcome
};

namespace ScriptContract {
// Relative to the folder the tool starts in.
inline const QString workDirectory = QStringLiteral("work/");
inline const QString dataDirectory = workDirectory + QStringLiteral("data/");
// The tool's own, written while work/ is current, so relative to it.
inline const QString executeFlag = QStringLiteral("data/executeFlag.dat");

// A result file's first line when the change took effect; anything else is
// a failure.
inline const QString success = QStringLiteral("成功");
// dhcpEnabled.dat's first line for automatic addressing.
inline const QString dhcpEnabled = QStringLiteral("有効");
// leaseComplete.dat's first line for a lease that brought all the
// adapter's profile takes from one (an address; a gateway unless it never
// takes the default route; DNS servers unless it ignores the lease's and
// has none of its own).
inline const QString leaseComplete = QStringLiteral("有効");
} // namespace ScriptContract

// An exchange file's name in data/, and its path from the start folder.
const QString& exchangeFileName(Exchange file);
QString exchangePath(Exchange file);

// What the tool knows of a script: its file in work/ and the exchange files
// it reads and leaves.
struct AdapterScriptFiles {
    QString fileName;
    QList<Exchange> reads;
    QList<Exchange> leaves;
};

const AdapterScriptFiles& adapterScriptFiles(AdapterScript script);
