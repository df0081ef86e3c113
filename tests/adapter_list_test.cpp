/*
 * Checks what building the main form does with the adapter list. The form runs the
 * networkAdapterList script, compares the result with the copy saved last time, and either
 * restores the saved index or resets it to 0. All of this happens during construction, so each
 * test puts its canned output and saved files in place before makeForm(), then looks at the combo
 * box, the files and the log of script runs.
 */
#include "window_fixture.h"
#include "raised_error.h"

#include "platform/platform_error.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Two lines make three items in the combo box, since item 0 stands for no adapter. Valid indexes
// are therefore 0 to 2.
const QByteArray twoAdapters = "lan0 - イーサネット\r\nlan1 - イーサネット\r\n";
// Byte order marks put in front of file contents, to follow which encoding the form writes back.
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

// The defaulted comparison lets one EXPECT_EQ check all three flags together.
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
    // Index 2 is the second adapter, lan1. Restoring a real adapter also loads its configuration,
    // hence the second script in the log below.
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
    // Each saved list differs from the script's output in one respect: the number of lines, the
    // text or the order. Any such difference must drop the saved index 2.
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
        // Comes after rememberAdapters, which leaves a matching pair of lists. In the other order
        // the saved list would match again and the index would be kept.
        folder.writeBytes("work/data/lastTimeNetworkAdapterList.dat", change.lastTime);
        cannedAdapterList(utf8Mark + twoAdapters);
        const auto form = makeForm();
        EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
        EXPECT_EQ(runs(), QStringList({"networkAdapterList"}));
        // The new copy goes through a fresh list: no mark, whatever the source had.
        EXPECT_EQ(data("lastTimeNetworkAdapterList.dat"), twoAdapters);
        // The saved copies in this table have no mark, so the index file gets none, although the
        // script's output has one.
        EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("0\r\n"));
        EXPECT_EQ(flagsOf(*form), (Flags{1, 1, 1}));
    }
}

TEST_F(AdapterListTest, IndexAfterChangedListKeepsTheOldCopysEncoding)
{
    rememberAdapters(twoAdapters, "2\r\n");
    // Six characters at two bytes each make the 12 bytes. The length is given because the zero
    // bytes would otherwise end the text early. The literal is split before the digit 0, which
    // would otherwise be read as part of the octal escape in front of it.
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
    // With two adapters, 3 and -1 lie outside 0 to 2 and select nothing, not even the item for no
    // adapter. The value with the dollar sign is accepted as a number and is out of range as well,
    // whereas a word raises an error.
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
        // An index out of range is left in the file as it was, not reset to 0.
        EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), index);
    }
}

TEST_F(AdapterListTest, EmptyAdapterListLeavesOnlyTheNoneItem)
{
    // The saved list and the script's list are both empty here, so they count as the same.
    rememberAdapters(QByteArray(), "0\r\n");
    const auto form = makeForm();
    EXPECT_EQ(items(form->ComboBox1), QStringList({"＜未選択＞"}));
}

TEST_F(AdapterListTest, ConstructionErrorsNameTheFile)
{
    // Four cases expect the name of the file at fault, while the index that is not a number
    // expects the offending text itself, "two".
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
            // The script delivers its canned copy into the data folder, so removing only the file
            // there would not leave it missing.
            if (QLatin1String(c.removeFile) == QLatin1String("networkAdapterList.dat")) {
                QFile::remove(folder.path("canned/networkAdapterList/networkAdapterList.dat"));
            }
        }
        // The form is built inside the lambda because the error comes out of its construction.
        EXPECT_TRUE(raisesErrorNaming([&] { makeForm(); }, {QLatin1String(c.expected)}));
    }
}
