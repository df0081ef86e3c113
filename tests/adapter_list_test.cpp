#include "window_fixture.h"
#include "raised_error.h"
#include "log_recorder.h"

#include "platform/platform_error.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QByteArray twoAdapters = "lan0 - イーサネット\r\nlan1 - イーサネット\r\n";
const QByteArray utf8Mark = "\xEF\xBB\xBF";
const QByteArray utf16LeMark = "\xFF\xFE";

QStringList items(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts.append(list->itemText(i));
    }
    return texts;
}

struct Flags {
    int refresh, saveIndex, loadAddress;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const TForm1& form)
{
    return {form.refreshFlag, form.saveIndexFlag, form.loadAddressFlag};
}
} // namespace

using AdapterListTest = WindowTest;

TEST_F(AdapterListTest, FirstRunCreatesTheDataFolderAndRemembersNoAdapter)
{
    cannedAdapterList(utf8Mark + twoAdapters);
    const auto form = makeForm();
    EXPECT_TRUE(QFileInfo(folder.path("work/data")).isDir());
    EXPECT_EQ(items(form->ComboBox1), QStringList({"＜未選択＞", "lan0 - イーサネット", "lan1 - イーサネット"}));
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(runs(), QStringList({"networkAdapterList"}));
    // Both writes go through the list read from the script, mark included.
    EXPECT_EQ(data("lastTimeNetworkAdapterList.dat"), utf8Mark + twoAdapters);
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), utf8Mark + "0\r\n");
    EXPECT_EQ(flagsOf(*form), (Flags{1, 1, 1}));
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());
}

TEST_F(AdapterListTest, SameListBringsBackTheRememberedAdapterWithoutRewritingTheIndex)
{
    // A lone LF proves the file was not rewritten (a rewrite ends in CR LF).
    rememberAdapters(twoAdapters, "2\n");
    const auto form = makeForm();
    EXPECT_EQ(form->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(runs(), QStringList({"networkAdapterList", "networkAdapterConfiguration"}));
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("2\n"));
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_EQ(enabledPattern(*form), "0001");
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_EQ(flagsOf(*form), (Flags{1, 1, 1}));
}

TEST_F(AdapterListTest, ChangedListForgetsTheAdapter)
{
    const struct {
        const char* name;
        QByteArray lastTime;
    } changes[] = {
        {"adapter added", "lan0 - イーサネット\r\n"},
        {"adapter removed", twoAdapters + "lan2 イーサネット\r\n"},
        {"text changed", "lan0 - イーサネット\r\nlan1 - 無線LAN\r\n"},
        {"order changed", "lan1 - イーサネット\r\nlan0 - イーサネット\r\n"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        clearRuns();
        rememberAdapters(twoAdapters, "2\r\n");
        folder.writeBytes("work/data/lastTimeNetworkAdapterList.dat", change.lastTime);
        cannedAdapterList(utf8Mark + twoAdapters);
        const auto form = makeForm();
        EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
        EXPECT_EQ(runs(), QStringList({"networkAdapterList"}));
        // The new copy goes through a fresh list: no mark, whatever the source had.
        EXPECT_EQ(data("lastTimeNetworkAdapterList.dat"), twoAdapters);
        EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("0\r\n"));
        EXPECT_EQ(flagsOf(*form), (Flags{1, 1, 1}));
    }
}

TEST_F(AdapterListTest, IndexAfterChangedListKeepsTheOldCopysEncoding)
{
    rememberAdapters(twoAdapters, "2\r\n");
    folder.writeBytes("work/data/lastTimeNetworkAdapterList.dat",
                      utf16LeMark +
                          QByteArray("l\0a\0n\0"
                                     "0\0\r\0\n\0",
                                     12));
    const auto form = makeForm();
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), utf16LeMark + QByteArray("0\0\r\0\n\0", 6));
}

TEST_F(AdapterListTest, RememberedIndexThatSelectsNoAdapter)
{
    for (const QByteArray& index :
         {QByteArray("0\r\n"), QByteArray("3\r\n"), QByteArray("-1\r\n"), QByteArray("$7FFFFFFF\r\n")}) {
        SCOPED_TRACE(index.toStdString());
        clearRuns();
        rememberAdapters(twoAdapters, index);
        const auto form = makeForm();
        EXPECT_EQ(form->ComboBox1->currentIndex(), index == "0\r\n" ? 0 : -1);
        EXPECT_EQ(runs(), QStringList({"networkAdapterList"}));
        EXPECT_EQ(octets(*form), "0.0.0.0");
        EXPECT_EQ(enabledPattern(*form), "0000");
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button2->isEnabled());
        EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
        EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), index);
    }
}

TEST_F(AdapterListTest, EmptyAdapterListLeavesOnlyTheNoneItem)
{
    rememberAdapters(QByteArray(), "0\r\n");
    const auto form = makeForm();
    EXPECT_EQ(items(form->ComboBox1), QStringList({"＜未選択＞"}));
}

TEST_F(AdapterListTest, ConstructionErrorsNameTheFile)
{
    const struct {
        const char* name;
        const char* removeFile;
        QByteArray index;
        const char* expected;
    } cases[] = {
        {"missing last list", "lastTimeNetworkAdapterList.dat", "1\r\n", "lastTimeNetworkAdapterList.dat"},
        {"missing index", "selectedNetworkAdapterIndex.dat", "1\r\n", "selectedNetworkAdapterIndex.dat"},
        {"empty index", nullptr, "", "selectedNetworkAdapterIndex.dat"},
        {"index not a number", nullptr, "two\r\n", "two"},
        {"missing list after the script", "networkAdapterList.dat", "1\r\n", "networkAdapterList.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rememberAdapters(twoAdapters, c.index);
        if (c.removeFile != nullptr) {
            QFile::remove(folder.path(QStringLiteral("work/data/%1").arg(QLatin1String(c.removeFile))));
            if (QLatin1String(c.removeFile) == QLatin1String("networkAdapterList.dat")) {
                QFile::remove(folder.path("canned/networkAdapterList/networkAdapterList.dat"));
            }
        }
        EXPECT_TRUE(raisesErrorNaming([&] { makeForm(); }, {QLatin1String(c.expected)}));
    }
}

namespace {
// The list fixture, waiting (at most 3 s) for the configuration script to
// have started before it ends, and saying whether it did.
const QByteArray listWaitingForConfiguration = R"(printf '%s\n' networkAdapterList >> ../runs.log
i=0
while ! grep -q -x networkAdapterConfiguration ../runs.log && [ "$i" -lt 300 ]; do sleep 0.01; i=$((i + 1)); done
grep -q -x networkAdapterConfiguration ../runs.log && echo beside > ../list.saw
cp -R ../canned/networkAdapterList/. data/
)";

// The configuration fixture, saying on standard error which run it is;
// with failFirst its first run fails having written nothing.
QByteArray configurationSayingItsRun(bool failFirst)
{
    QByteArray script = R"(printf '%s\n' networkAdapterConfiguration >> ../runs.log
n=$(grep -c -x networkAdapterConfiguration ../runs.log)
echo "run $n" >&2
)";
    if (failFirst) {
        script += "[ \"$n\" -gt 1 ] || exit 1\n";
    }
    return script + "cp -R ../canned/networkAdapterConfiguration/. data/\n";
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
} // namespace

// A second start as a finished start leaves the data folder: the list file
// as the last list script wrote it, beside the copy the choice was made with.
class ReadAheadTest : public WindowTest {
protected:
    void lastStartLeft(const QByteArray& list, const QByteArray& lastTime, const QByteArray& index) const
    {
        rememberAdapters(lastTime, index);
        folder.writeBytes("work/data/networkAdapterList.dat", list);
    }
    static QStringList scriptLog() { return LogRecorder::texts(QStringLiteral("tolvara.script")); }
};

TEST_F(ReadAheadTest, TheRememberedAdaptersConfigurationIsReadBesideTheList)
{
    lastStartLeft(twoAdapters, twoAdapters, "2\n");
    folder.writeScript("work/networkAdapterList.vbs", listWaitingForConfiguration);
    const LogRecorder recorder;
    const auto form = makeForm();
    EXPECT_EQ(folder.readBytes("list.saw"), QByteArray("beside\n"));
    EXPECT_EQ(sorted(runs()), QStringList({"networkAdapterConfiguration", "networkAdapterList"}));
    EXPECT_EQ(form->ComboBox1->currentIndex(), 2);
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("2\n"));
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_EQ(enabledPattern(*form), "0001");
    EXPECT_TRUE(form->Memo1->toPlainText().contains("lan0"));
    EXPECT_EQ(flagsOf(*form), (Flags{1, 1, 1}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReadAheadTest, ARunBesideTheListIsUsedOnlyForTheListAndAdapterItRead)
{
    const QByteArray oneAdapter = "lan0 - イーサネット\r\n";
    // runs: C for a configuration run, L for the list's, in the order they
    // ran where it is known (ordered), else sorted. logged: the run whose
    // reason is logged, 0 for none.
    const struct {
        const char* name;
        QByteArray leftList, index, newList;
        bool failsFirst;
        const char* runs;
        bool ordered;
        int selected;
        const char* shown;
        int logged;
    } cases[] = {
        {"used", twoAdapters, "2\r\n", twoAdapters, false, "CL", false, 2, "192.0.2.10", 1},
        {"failed, so run again", twoAdapters, "2\r\n", twoAdapters, true, "CCL", false, 2, "192.0.2.10", 2},
        {"the adapters changed since", twoAdapters, "2\r\n", oneAdapter, false, "CL", false, 0, "0.0.0.0", 0},
        {"the list left is not the chosen one's", oneAdapter, "2\r\n", twoAdapters, false, "LC", true, 2, "192.0.2.10",
         1},
        {"an index past the list", twoAdapters, "3\r\n", twoAdapters, false, "L", true, -1, "0.0.0.0", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        clearRuns();
        lastStartLeft(row.leftList, twoAdapters, row.index);
        cannedAdapterList(row.newList);
        folder.writeScript("work/networkAdapterConfiguration.vbs", configurationSayingItsRun(row.failsFirst));
        const LogRecorder recorder;
        const auto form = makeForm();
        QStringList expectedRuns;
        for (const char* letter = row.runs; *letter != '\0'; ++letter) {
            expectedRuns.append(*letter == 'C' ? "networkAdapterConfiguration" : "networkAdapterList");
        }
        EXPECT_EQ(row.ordered ? runs() : sorted(runs()), expectedRuns);
        EXPECT_EQ(form->ComboBox1->currentIndex(), row.selected);
        EXPECT_EQ(octets(*form), row.shown);
        EXPECT_EQ(form->Memo1->toPlainText().isEmpty(), row.selected < 1);
        QStringList logged;
        if (row.logged != 0) {
            logged.append(QStringLiteral("networkAdapterConfiguration.vbs: run %1").arg(row.logged));
        }
        EXPECT_EQ(scriptLog(), logged);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ReadAheadTest, TheListLeftIsNotTakenForOneTheScriptDidNotWrite)
{
    lastStartLeft(twoAdapters, twoAdapters, "1\r\n");
    QFile::remove(folder.path("canned/networkAdapterList/networkAdapterList.dat"));
    EXPECT_TRUE(raisesErrorNaming([&] { makeForm(); }, {QStringLiteral("networkAdapterList.dat")}));
}
