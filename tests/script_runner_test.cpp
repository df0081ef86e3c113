/*
 * Runs small shell scripts through the runner in a temporary folder and judges it by the files
 * they leave. runInWorkDirectory is checked for a fresh flag file before a script starts and for
 * the return to the start directory, also after a failure. runAdapterScript is checked for
 * removing the script's earlier result file first, so that a file found afterwards comes from this
 * run. A failing script is no error to either function, while one that cannot be started raises a
 * PlatformError.
 */
#include "bridge/script_runner.h"
#include "raised_error.h"

#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "temporary_work_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {
// Logs the flag it was given, then removes it, so that each logged "true"
// proves a fresh write before that run.
const QByteArray flagLogger = "printf '%s|' \"$(cat data/executeFlag.dat)\" >> ../flags.log\n"
                              "rm -f data/executeFlag.dat\n"
                              "pwd > ../cwd.log\n";
} // namespace

TEST(RunInWorkDirectory, WritesAFreshFlagBeforeEveryRunAndRestoresTheDirectory)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeScript("work/log.vbs", flagLogger);
    const QString before = currentDirectory();
    for (int run = 0; run < 3; ++run) {
        runInWorkDirectory({"wscript", "log.vbs"});
        EXPECT_EQ(currentDirectory(), before);
    }
    // $(cat) drops the final LF.
    EXPECT_EQ(folder.readBytes("flags.log"), QByteArray("true\r|true\r|true\r|"));
    // The canonical path is compared, since pwd may print the folder with its symbolic links
    // resolved.
    EXPECT_EQ(folder.readBytes("cwd.log").value_or(QByteArray()).trimmed(),
              QDir(folder.path("work")).canonicalPath().toUtf8());
}

// Neither a script that exits with 3 nor a missing one may raise: an exception from either call
// would fail the test.
TEST(RunInWorkDirectory, AFailingScriptStillRestoresTheDirectory)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeScript("work/fail.vbs", "exit 3\n");
    const QString before = currentDirectory();
    runInWorkDirectory({"wscript", "fail.vbs"});
    runInWorkDirectory({"wscript", "missing.vbs"});
    EXPECT_EQ(currentDirectory(), before);
}

TEST(RunInWorkDirectory, ProgramThatCannotStartRaisesAfterRestoringTheDirectory)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    const QString before = currentDirectory();
    const auto runMissingHost = [] { runInWorkDirectory({"no-such-host-program", "networkAdapterList.vbs"}); };
    // A single expected word, not two: the message must hold the program and its argument joined
    // by a space.
    EXPECT_TRUE(raisesErrorNaming(runMissingHost, {"no-such-host-program networkAdapterList.vbs"}));
    EXPECT_EQ(currentDirectory(), before);
}

TEST(RunInWorkDirectory, WithoutWorkTheFlagGoesBelowTheStartDirectory)
{
    const TemporaryWorkFolder folder;
    // No work/ and no data/: the flag cannot be written and no script starts.
    EXPECT_THROW(runInWorkDirectory({"wscript", "log.vbs"}), PlatformError);
    EXPECT_EQ(currentDirectory(), QDir(folder.path()).canonicalPath());

    // No work/ but data/: the script is looked for in the start directory.
    folder.makeDirectory("data");
    folder.writeScript("log.vbs", "echo ran > ran.log\n");
    runInWorkDirectory({"wscript", "log.vbs"});
    // This script does not remove the flag, so the file can be read here with its full CR LF
    // ending.
    EXPECT_EQ(folder.readBytes("data/executeFlag.dat"), QByteArray("true\r\n"));
    EXPECT_EQ(folder.readBytes("ran.log"), QByteArray("ran\n"));
}

TEST(AdapterScriptRun, AnEarlierOutcomeIsGoneBeforeTheScriptStarts)
{
    // Each script first says whether it finds its result file, then does its
    // part: only what it writes itself is left afterwards.
    const struct {
        const char* name;
        QByteArray script;
        // The result file's bytes after the run; nullopt means that the file must not exist.
        std::optional<QByteArray> after;
    } cases[] = {
        {"writes nothing", "exit 0\n", std::nullopt},
        {"dies", "kill -KILL $$\n", std::nullopt},
        {"writes the same bytes", "printf 'earlier\\r\\n' > data/networkAdapterList.dat\n", QByteArray("earlier\r\n")},
        {"writes another list", "printf 'new\\r\\n' > data/networkAdapterList.dat\n", QByteArray("new\r\n")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TemporaryWorkFolder folder;
        folder.makeDirectory("work/data");
        folder.writeBytes("work/data/networkAdapterList.dat", "earlier\r\n");
        folder.writeScript("work/networkAdapterList.vbs",
                           "[ -e data/networkAdapterList.dat ] && echo found > ../seen\n" + row.script);
        runAdapterScript(AdapterScript::AdapterList);
        // In the row that writes the same bytes, the contents afterwards equal the earlier ones,
        // so only the absence of seen proves that the old file was gone when the script started.
        EXPECT_FALSE(folder.exists("seen"));
        EXPECT_EQ(folder.readBytes("work/data/networkAdapterList.dat"), row.after);
    }
}

// The test -e follows links, so "gone" would also be written if the target had been deleted and
// the link left dangling. The check of elsewhere rules that out: the target must still hold its
// bytes.
TEST(AdapterScriptRun, ALinkInPlaceOfAnOutcomeIsRemovedNotFollowed)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeBytes("elsewhere", "kept\n");
    ASSERT_TRUE(QFile::link(folder.path("elsewhere"), folder.path("work/data/networkAdapterList.dat")));
    folder.writeScript("work/networkAdapterList.vbs", "[ -e data/networkAdapterList.dat ] || echo gone > ../seen\n");
    runAdapterScript(AdapterScript::AdapterList);
    EXPECT_EQ(folder.readBytes("seen"), QByteArray("gone\n"));
    EXPECT_EQ(folder.readBytes("elsewhere"), QByteArray("kept\n"));
}

TEST(AdapterScriptRun, AScriptThatCannotStartLeavesNoEarlierOutcome)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeBytes("work/data/networkAdapterList.dat", "earlier\r\n");
    folder.writeScript("work/networkAdapterList.vbs", "exit 0\n");
    // The flag cannot be written over a folder, so the script never starts.
    folder.makeDirectory("work/data/executeFlag.dat");
    EXPECT_THROW(runAdapterScript(AdapterScript::AdapterList), PlatformError);
    // The earlier result must go before the flag is written. In the other order the failed write
    // would leave the old list in place, to be taken for the answer of this run.
    EXPECT_FALSE(folder.exists("work/data/networkAdapterList.dat"));
}
