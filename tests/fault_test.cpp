// Scripts that crash, write garbage or nothing, and a work folder that is not
// what it should be: each ends in an error the user is shown or in a failure
// word and the old configuration, never in a crash, a hang or a stale outcome.
#include "window_fixture.h"

#include "app/startup.h"
#include "platform/platform_error.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString notChanged = QStringLiteral("指定のIPアドレスに変更できませんでした。");

// Replaces a fixture script with body, keeping its run log.
QByteArray loggingScript(const QByteArray& name, const QByteArray& body)
{
    // The log line comes before body, so a run counts even when body crashes or exits early. The
    // name goes to the shell unquoted and must be a single plain word.
    return "printf '%s\\n' " + name + " >> ../runs.log\n" + body;
}
} // namespace

using FaultTest = WindowTest;

TEST_F(FaultTest, ScriptsSeeOnlyStandardDescriptors)
{
    const auto form = makeFormWithAdapterChosen();
    const std::optional<QByteArray> fds = folder.readBytes("fds.networkAdapterConfiguration.1");
    EXPECT_EQ(fds, QByteArray("open:\n")) << fds.value_or("<no file>").toStdString();
}

TEST_F(FaultTest, StaticScriptThatCrashesHalfWayIsAFailure)
{
    const auto form = makeFormWithAdapterChosen();
    // The script writes its failure word and then kills its own shell, so the window meets a
    // result file and a crash together.
    folder.writeScript("work/enableStatic.vbs",
                       loggingScript("enableStatic", "printf '失敗\\r\\n' > data/enableStatic.dat\nkill -SEGV $$\n"));
    form->ComboBox5->setCurrentIndex(99);
    form->Button1->click();
    // One click runs the script twice, for the change and then for putting the old address back.
    // Both runs crash, yet the user gets a single box.
    EXPECT_EQ(runs(), QStringList({"enableStatic", "enableStatic"}));
    EXPECT_EQ(octets(*form), "192.0.2.10");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, notChanged);
}

TEST_F(FaultTest, AResultLeftFromAnEarlierRunIsNotTakenForThisOne)
{
    const auto form = makeFormWithAdapterChosen();
    form->Button1->click(); // succeeds and leaves 成功 behind
    ASSERT_EQ(data("enableStatic.dat"), QByteArray("成功\r\n"));
    boxes.clear();
    // These scripts exit with 0 but write no result. If the 成功 of the first click were still read,
    // the next click would report a change that was never made. Both scripts are replaced because
    // Button2 is tried as well.
    for (const char* script : {"enableStatic", "enableDHCP"}) {
        folder.writeScript(QStringLiteral("work/%1.vbs").arg(QLatin1String(script)), loggingScript(script, "exit 0\n"));
    }
    form->Button1->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, 0x10u);
    EXPECT_TRUE(boxes[0].text.contains("enableStatic.dat")) << boxes[0].text.toStdString();

    boxes.clear();
    form->Button2->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("enableDHCP.dat")) << boxes[0].text.toStdString();
}

TEST_F(FaultTest, ConfigurationScriptThatWritesNothingOrGarbage)
{
    const auto form = makeFormWithAdapterChosen();
    folder.writeScript("work/networkAdapterConfiguration.vbs",
                       loggingScript("networkAdapterConfiguration", "exit 1\n"));
    chooseAdapter(*form, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("ipAddress.dat")) << boxes[0].text.toStdString();

    boxes.clear();
    // The other files are sound copies and ipAddress.dat alone is overwritten with random bytes,
    // so the error has to come from that file.
    folder.writeScript("work/networkAdapterConfiguration.vbs",
                       loggingScript("networkAdapterConfiguration",
                                     "cp ../canned/networkAdapterConfiguration/*.dat data/\n"
                                     "head -c 4096 /dev/urandom > data/ipAddress.dat\n"));
    chooseAdapter(*form, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, 0x10u);

    // The window stays usable: a sound script brings the view back.
    boxes.clear();
    folder.writeScript(
        "work/networkAdapterConfiguration.vbs",
        loggingScript("networkAdapterConfiguration", "cp ../canned/networkAdapterConfiguration/*.dat data/\n"));
    chooseAdapter(*form, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_TRUE(form->Button1->isEnabled());
}

TEST_F(FaultTest, LoneCarriageReturnsANulUtf16AndAMegabyteAreRead)
{
    // Only CRs, a NUL ending the text, UTF-16 without a final break, a megabyte.
    canned("networkAdapterConfiguration", "subnetMask.dat", "255\r255\r255\r0");
    // The explicit length carries the bytes after the NUL into the file: 10 for the address, 2 for
    // the break, 1 for the NUL, 7 for the word and 1 for the literal's own terminator make 21. The
    // view must still show 192.0.2.10.
    canned("networkAdapterConfiguration", "ipAddress.dat", QByteArray("192.0.2.10\r\n\0garbage", 21));
    // A little-endian byte order mark and three UTF-16 units spell 1.2 in 8 bytes. The literal is
    // split because \xFE would otherwise take the 1 as a further hex digit, and \0 the 2 as a
    // further octal one.
    canned("networkAdapterConfiguration", "gateway.dat",
           QByteArray("\xFF\xFE"
                      "1\0.\0"
                      "2\0",
                      8));
    // Line breaks replace characters instead of being added, so the text stays 1048576 characters
    // long. The check for more than 1000000 in Memo1 therefore shows that it was not cut short.
    QByteArray big(1 << 20, 'x');
    for (int i = 100; i < big.size(); i += 100) {
        big[i] = '\n';
    }
    canned("networkAdapterConfiguration", "networkAdapterConfiguration.dat", big);
    const auto form = makeFormWithAdapterChosen();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_EQ(enabledPattern(*form), "0001");
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_GT(form->Memo1->toPlainText().size(), 1000000);
}

TEST_F(FaultTest, WorkFolderMissingOrAFileStopsTheStartWithAMessage)
{
    const struct {
        const char* name;
        bool workIsFile;
        bool dataIsFile;
    } cases[] = {{"no work folder", true, false}, {"data is a file", false, true}};
    // Each case builds its own broken folder from nothing: first a file stands where work should
    // be, then one where work/data should be. Either way startTool returns 0 and the only sign of
    // trouble is one box naming executeFlag.dat.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        QDir(folder.path("work")).removeRecursively();
        if (c.workIsFile) {
            folder.writeBytes("work", "not a folder");
        } else {
            folder.writeBytes("work/data", "not a folder");
        }
        EXPECT_EQ(startTool(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style, 0x10u);
        EXPECT_TRUE(boxes[0].text.contains("executeFlag.dat")) << boxes[0].text.toStdString();
        // Two removals are needed because work is a file in one case and a folder in the other;
        // the call that does not fit leaves it alone.
        QFile::remove(folder.path("work"));
        QDir(folder.path("work")).removeRecursively();
    }
}

TEST_F(FaultTest, DataFolderRemovedWhileRunning)
{
    const auto form = makeFormWithAdapterChosen();
    // The folder goes only after the form is up, so the error arises in the next choice and not at
    // the start.
    QDir(folder.path("work/data")).removeRecursively();
    chooseAdapter(*form, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("selectedNetworkAdapterIndex.dat")) << boxes[0].text.toStdString();
    // The window is still there for the next choice.
    folder.makeDirectory("work/data");
    boxes.clear();
    // The same form and the same adapter must now work with an empty data folder, so the failed
    // choice may leave nothing behind that blocks a retry.
    chooseAdapter(*form, 2);
    EXPECT_TRUE(boxes.empty());
}
