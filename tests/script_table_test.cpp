// The table of adapter scripts against the scripts themselves: each real
// script, run through the runner on recorded nmcli output (no network, no
// change), leaves in data/ exactly the exchange files the table names.
#include "bridge/adapter_scripts.h"
#include "bridge/script_runner.h"
#include "temporary_work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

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

QSet<QString> fileNames(const QStringList& paths)
{
    QSet<QString> names;
    for (const QString& path : paths) {
        names.insert(QFileInfo(path).fileName());
    }
    return names;
}

// PATH with the recorded nmcli first, for as long as it lives.
class RecordedNmcliFirst {
public:
    RecordedNmcliFirst() : saved_(qgetenv("PATH"))
    {
        qputenv("PATH", QByteArray(TOLVARA_SOURCE_DIR "/tests/scripts/recorded:") + saved_);
    }
    ~RecordedNmcliFirst() { qputenv("PATH", saved_); }
    RecordedNmcliFirst(const RecordedNmcliFirst&) = delete;
    RecordedNmcliFirst& operator=(const RecordedNmcliFirst&) = delete;

private:
    QByteArray saved_;
};

} // namespace

class ScriptTableTest : public ::testing::TestWithParam<AdapterScript> { };

TEST_P(ScriptTableTest, TheScriptLeavesWhatTheTableSays)
{
    const QString scripts = QStringLiteral(TOLVARA_BINARY_DIR "/work");
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    for (const QString& name : QDir(scripts).entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(scripts + u'/' + name, folder.path("work/" + name))) << name.toStdString();
    }
    // The adapter chosen is the recorded laptop's Wi-Fi, given a new address.
    folder.writeBytes("work/data/networkAdapterList.dat", "lo - loopback\r\nwlp2s0 - 無線LAN\r\n");
    folder.writeBytes("work/data/selectedNetworkAdapterIndex.dat", "2\r\n");
    folder.writeBytes("work/data/staticIPAddress.dat", "192.168.10.24\r\n");
    const RecordedNmcliFirst recorded;
    const AdapterScriptFiles& files = adapterScriptFiles(GetParam());
    // The runner removes what the script leaves before it runs.
    const QSet<QString> before = exchangeFilesIn(folder.path("work/data")) - fileNames(files.leaves);

    runAdapterScript(GetParam());

    QSet<QString> left = exchangeFilesIn(folder.path("work/data")) - before;
    left.remove(QStringLiteral("executeFlag.dat"));
    EXPECT_EQ(left, fileNames(files.leaves)) << files.fileName.toStdString();
    for (const QString& path : files.leaves) {
        EXPECT_TRUE(folder.exists(path)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachScript, ScriptTableTest,
                         ::testing::Values(AdapterScript::AdapterList, AdapterScript::Configuration,
                                           AdapterScript::StaticAddress, AdapterScript::AutomaticAddress),
                         [](const ::testing::TestParamInfo<AdapterScript>& info) {
                             return adapterScriptFiles(info.param).fileName.section(u'.', 0, 0).toStdString();
                         });
