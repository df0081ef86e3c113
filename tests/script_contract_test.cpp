// The contract between the tool and the scripts against the scripts
// themselves: the names of the files and words are the same on both sides,
// and each real script, run through the runner on the recorded answers of a
// laptop's Wi-Fi (a stand-in reader, a stand-in writer that records the
// change, a stand-in probe: no NetworkManager, no network), ends as it
// should and leaves in data/ exactly the exchange files the table names.
#include "bridge/script_contract.h"
#include "bridge/exchange_file.h"
#include "bridge/script_runner.h"
#include "shell_assignments.h"
#include "temporary_work_folder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString standIns = QStringLiteral(TOLVARA_SOURCE_DIR "/tests/scripts/stand-ins");
const QString recorded = QStringLiteral(TOLVARA_SOURCE_DIR "/tests/scripts/recorded");

// The data folder's files for the tool: the scripts' scratch files start
// with a dot, and staticBeforeDHCP.dat is theirs alone.
QSet<QString> exchangeFilesIn(const QString& folder)
{
    QSet<QString> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (name != QLatin1String("staticBeforeDHCP.dat")) {
            names.insert(name);
        }
    }
    return names;
}

// The last of the exchange files, by number.
constexpr Exchange lastExchange = Exchange::DHCPResult;

QSet<QString> fileNames(const QList<Exchange>& files)
{
    QSet<QString> names;
    for (const Exchange file : files) {
        names.insert(exchangeFileName(file));
    }
    return names;
}

// The scripts' copy of the table.
QMap<QString, QString> shellTable()
{
    return shellAssignments(QStringLiteral(TOLVARA_SOURCE_DIR "/work/exchange_files.sh"));
}

// An environment variable set for as long as it lives.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const QByteArray& value) : name_(name), saved_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentSetting() { qputenv(name_, saved_); }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    const char* name_;
    QByteArray saved_;
};

QByteArray recording(const QString& name)
{
    QFile file(recorded + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What each script must have done: the first line of a file it leaves.
struct Outcome {
    AdapterScript script;
    const char* file;
    const char* firstLine;
};

const Outcome outcomes[] = {
    {AdapterScript::AdapterList, "work/data/networkAdapterList.dat", "enp3s0 - イーサネット"},
    {AdapterScript::Configuration, "work/data/ipAddress.dat", "192.168.10.23"},
    {AdapterScript::StaticAddress, "work/data/enableStatic.dat", "成功"},
    {AdapterScript::AutomaticAddress, "work/data/enableDHCP.dat", "成功"},
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << adapterScriptFiles(outcome.script).fileName.toStdString();
}

} // namespace

TEST(ScriptContract, TheScriptsAndTheToolNameTheSameFilesAndWords)
{
    const QMap<QString, QString> expected = {
        {QStringLiteral("ADAPTER_LIST_FILE"), exchangeFileName(Exchange::AdapterList)},
        {QStringLiteral("SELECTED_INDEX_FILE"), exchangeFileName(Exchange::SelectedIndex)},
        {QStringLiteral("IP_ADDRESS_FILE"), exchangeFileName(Exchange::IpAddress)},
        {QStringLiteral("SUBNET_MASK_FILE"), exchangeFileName(Exchange::SubnetMask)},
        {QStringLiteral("GATEWAY_FILE"), exchangeFileName(Exchange::Gateway)},
        {QStringLiteral("PRIMARY_DNS_FILE"), exchangeFileName(Exchange::PrimaryDNS)},
        {QStringLiteral("DHCP_ENABLED_FILE"), exchangeFileName(Exchange::DhcpEnabled)},
        {QStringLiteral("LEASE_COMPLETE_FILE"), exchangeFileName(Exchange::LeaseComplete)},
        {QStringLiteral("CONFIGURATION_FILE"), exchangeFileName(Exchange::Configuration)},
        {QStringLiteral("STATIC_ADDRESS_FILE"), exchangeFileName(Exchange::StaticIPAddress)},
        {QStringLiteral("STATIC_RESULT_FILE"), exchangeFileName(Exchange::StaticResult)},
        {QStringLiteral("DHCP_RESULT_FILE"), exchangeFileName(Exchange::DHCPResult)},
        {QStringLiteral("RESULT_SUCCESS"), ScriptContract::success},
        {QStringLiteral("DHCP_ON"), ScriptContract::dhcpEnabled},
        {QStringLiteral("LEASE_COMPLETE"), ScriptContract::leaseComplete},
    };
    EXPECT_EQ(shellTable(), expected);
}

// The script tests' runner (tests/lib/stand_in_work.sh) removes what each
// script leaves before it runs, as the tool's does: the same files.
TEST(ScriptContract, TheScriptTestsTakeAwayWhatTheTableSaysEachScriptLeaves)
{
    const QMap<QString, QString> lists =
        shellAssignments(QStringLiteral(TOLVARA_SOURCE_DIR "/tests/lib/stand_in_work.sh"));
    const std::pair<const char*, AdapterScript> scripts[] = {
        {"LIST_LEAVES", AdapterScript::AdapterList},
        {"CONFIGURATION_LEAVES", AdapterScript::Configuration},
        {"STATIC_LEAVES", AdapterScript::StaticAddress},
        {"DHCP_LEAVES", AdapterScript::AutomaticAddress},
    };
    for (const auto& [name, script] : scripts) {
        QString list = lists.value(QString::fromLatin1(name));
        list.remove(u'\'');
        const QStringList names = list.split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()), fileNames(adapterScriptFiles(script).leaves)) << name;
    }
}

// Every file a script reads or leaves is one the scripts name; only the
// tool's own list of last time is not.
TEST(ScriptContract, EveryFileOfTheTableIsNamedOnce)
{
    QSet<QString> named;
    for (const AdapterScript script : {AdapterScript::AdapterList, AdapterScript::Configuration,
                                       AdapterScript::StaticAddress, AdapterScript::AutomaticAddress}) {
        named += fileNames(adapterScriptFiles(script).reads) + fileNames(adapterScriptFiles(script).leaves);
    }
    QSet<QString> inShell;
    for (const QString& value : shellTable()) {
        if (value.endsWith(QLatin1String(".dat"))) {
            inShell.insert(value);
        }
    }
    EXPECT_EQ(named, inShell);
    QSet<QString> all;
    for (int file = 0; file <= static_cast<int>(lastExchange); ++file) {
        EXPECT_FALSE(all.contains(exchangeFileName(static_cast<Exchange>(file))));
        all.insert(exchangeFileName(static_cast<Exchange>(file)));
    }
    EXPECT_EQ(all - named, QSet<QString>{exchangeFileName(Exchange::LastTimeAdapterList)});
}

namespace {

// Readies the folder for a script run as the tool would: work/ holds the
// scripts with the stand-ins, and the adapter chosen is the recorded
// laptop's Wi-Fi, given a new address; once the stand-in writer has applied
// it, the reader shows it. Every exchange file is there, as after a
// configuration read, with the tool's list of last time beside it.
void readyWork(const TemporaryWorkFolder& folder)
{
    const QString scripts = QStringLiteral(TOLVARA_BINARY_DIR "/work");
    folder.makeDirectory("work/data");
    folder.makeDirectory("answers");
    for (const QString& name : QDir(scripts).entryList(QDir::Files)) {
        const bool standsIn = name == QLatin1String("nm_read") || name == QLatin1String("nm_write") ||
            name == QLatin1String("address_probe");
        const QString source = standsIn ? standIns + u'/' + name : scripts + u'/' + name;
        ASSERT_TRUE(QFile::copy(source, folder.path("work/" + name))) << name.toStdString();
    }
    const QByteArray device = recording(QStringLiteral("device-show-wlp2s0.txt"));
    ASSERT_FALSE(device.isEmpty());
    folder.writeBytes("answers/devices.txt", recording(QStringLiteral("device-status.txt")));
    folder.writeBytes("answers/device-wlp2s0.txt", device);
    folder.writeBytes("answers/device-wlp2s0.after.txt",
                      QByteArray(device).replace("192.168.10.23/24", "192.168.10.24/24"));
    const QByteArray list = "lo - loopback\r\nwlp2s0 - 無線LAN\r\n";
    const std::pair<Exchange, QByteArray> files[] = {
        {Exchange::AdapterList, list},
        {Exchange::LastTimeAdapterList, list},
        {Exchange::SelectedIndex, "2\r\n"},
        {Exchange::IpAddress, "192.168.10.23\r\n"},
        {Exchange::SubnetMask, "255.255.255.0\r\n"},
        {Exchange::Gateway, "192.168.10.1\r\n"},
        {Exchange::PrimaryDNS, "192.168.10.1\r\n"},
        {Exchange::DhcpEnabled, "無効\r\n"},
        {Exchange::LeaseComplete, "無効\r\n"},
        {Exchange::Configuration, "wlp2s0\r\n"},
        {Exchange::StaticIPAddress, "192.168.10.24\r\n"},
        {Exchange::StaticResult, "成功\r\n"},
        {Exchange::DHCPResult, "成功\r\n"},
    };
    for (const auto& [file, bytes] : files) {
        folder.writeBytes(exchangePath(file), bytes);
    }
}

// What a run of the script left: each file it leaves, by name, with its
// bytes ("-" for one it did not leave).
QMap<QString, QByteArray> runLeaving(const TemporaryWorkFolder& folder, AdapterScript script)
{
    const EnvironmentSetting answers("TOLVARA_ANSWERS", folder.path("answers").toUtf8());
    runAdapterScript(script);
    QMap<QString, QByteArray> left;
    for (const Exchange file : adapterScriptFiles(script).leaves) {
        left.insert(exchangeFileName(file), folder.readBytes(exchangePath(file)).value_or("-"));
    }
    return left;
}

} // namespace

class ScriptRunTest : public ::testing::TestWithParam<Outcome> { };

TEST_P(ScriptRunTest, TheScriptDoesItsWorkAndLeavesWhatTheTableSays)
{
    const AdapterScript script = GetParam().script;
    const TemporaryWorkFolder folder;
    ASSERT_NO_FATAL_FAILURE(readyWork(folder));
    const AdapterScriptFiles& files = adapterScriptFiles(script);
    // The runner removes what the script leaves before it runs.
    const QSet<QString> before = exchangeFilesIn(folder.path("work/data")) - fileNames(files.leaves);

    runLeaving(folder, script);

    EXPECT_EQ(ExchangeFile::read(QString::fromLatin1(GetParam().file)).line(0), QString::fromUtf8(GetParam().firstLine))
        << files.fileName.toStdString();
    QSet<QString> left = exchangeFilesIn(folder.path("work/data")) - before;
    left.remove(QStringLiteral("executeFlag.dat"));
    EXPECT_EQ(left, fileNames(files.leaves)) << files.fileName.toStdString();
    // Each is written whole, as the tool reads it: lines ending in CR LF, no
    // line cut short.
    for (const Exchange leftFile : files.leaves) {
        const QString leftPath = exchangePath(leftFile);
        const std::optional<QByteArray> bytes = folder.readBytes(leftPath);
        ASSERT_TRUE(bytes.has_value()) << leftPath.toStdString();
        EXPECT_TRUE(bytes->isEmpty() || bytes->endsWith("\r\n")) << leftPath.toStdString();
        EXPECT_EQ(bytes->count('\n'), bytes->count("\r\n")) << leftPath.toStdString();
    }
}

// The files the table says a script reads are those whose absence changes
// what it leaves: each file it reads, taken away, changes its outcome; any
// other exchange file taken away changes nothing.
TEST_P(ScriptRunTest, WhatTheScriptLeavesHangsOnTheFilesTheTableSaysItReads)
{
    const AdapterScript script = GetParam().script;
    const AdapterScriptFiles& files = adapterScriptFiles(script);
    QMap<QString, QByteArray> whole;
    {
        const TemporaryWorkFolder folder;
        ASSERT_NO_FATAL_FAILURE(readyWork(folder));
        whole = runLeaving(folder, script);
    }
    for (int number = 0; number <= static_cast<int>(lastExchange); ++number) {
        const auto file = static_cast<Exchange>(number);
        if (files.leaves.contains(file)) {
            continue;
        }
        const TemporaryWorkFolder folder;
        ASSERT_NO_FATAL_FAILURE(readyWork(folder));
        ASSERT_TRUE(QFile::remove(exchangePath(file)));
        const bool changed = runLeaving(folder, script) != whole;
        EXPECT_EQ(changed, files.reads.contains(file))
            << files.fileName.toStdString() << " without " << exchangeFileName(file).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachScript, ScriptRunTest, ::testing::ValuesIn(outcomes),
                         [](const ::testing::TestParamInfo<Outcome>& info) {
                             return adapterScriptFiles(info.param.script).fileName.section(u'.', 0, 0).toStdString();
                         });
