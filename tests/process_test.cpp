#include "command_line_split.h"
#include "raised_error.h"
#include "platform/program_lookup.h"

#include "platform/platform_error.h"
#include "process_state.h"
#include "temporary_work_folder.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A command line as process creation splits it (the Windows rules the
// scripts' command lines were written for), a row named by what it holds.
struct SplitCase {
    const char* name;
    const char* line;
    QStringList arguments;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

const SplitCase splitCases[] = {
    {"program_and_script", "wscript networkAdapterList.vbs", {"wscript", "networkAdapterList.vbs"}},
    {"blanks_around_and_between", "  wscript   a.vbs  ", {"wscript", "a.vbs"}},
    {"tab_between", "wscript\ta.vbs", {"wscript", "a.vbs"}},
    {"quoted_blanks", "\"my prog\" \"a b.vbs\"", {"my prog", "a b.vbs"}},
    {"quotes_inside_a_word", "a\"b c\"d", {"ab cd"}},
    {"empty_quotes", "\"\"", {""}},
    {"doubled_quote_inside_quotes", "\"a\"\"b\"", {"a\"b"}},
    {"escaped_quote", "a\\\"b", {"a\"b"}},
    {"escaped_backslash_before_quote", "a\\\\\"b c\"", {"a\\b c"}},
    {"backslash_before_a_letter", "a\\b", {"a\\b"}},
    {"empty", "", {}},
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> { };
} // namespace

TEST_P(SplitCommandLine, GivesTheArgumentsOfTheLine)
{
    EXPECT_EQ(splitCommandLine(QString::fromUtf8(GetParam().line)), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitCommandLine, ::testing::ValuesIn(splitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(RunProcessAndWait, ReturnsTheExitStatusOfARealChild)
{
    EXPECT_EQ(runProcessAndWait("true"), 0);
    EXPECT_EQ(runProcessAndWait("sh -c \"exit 7\""), 7);
    // A child ended by a signal reports 128 plus its number, here 137, as a shell does.
    EXPECT_EQ(runProcessAndWait("sh -c \"kill -9 $$\""), 128 + 9);
}

TEST(RunProcessAndWait, ChildGetsDevNullStdinTheCurrentDirectoryAndNoOtherDescriptors)
{
    const TemporaryWorkFolder folder;
    // A descriptor the parent opened without close-on-exec must not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // A number below 3 would be taken for a standard stream, and the scan, which starts at 3,
    // would miss it.
    ASSERT_GE(leaked, 3);
    // The child's shell names every open descriptor above 2 itself: its
    // builtin test opens nothing, whatever numbers are free.
    runProcessAndWait("sh -c \"pwd > where.txt; readlink /proc/self/fd/0 > stdin.txt; open=; n=3; "
                      "while [ $n -lt 1024 ]; do [ -e /proc/$$/fd/$n ] && open=\\\"$open $n\\\"; n=$((n + 1)); "
                      "done; echo \\\"open:$open\\\" > fds.txt\"");
    ::close(leaked);
    // The temporary folder may be reached through a link, so its path is resolved before
    // comparing.
    EXPECT_EQ(folder.readBytes("where.txt").value_or(QByteArray()).trimmed(),
              QDir(folder.path()).canonicalPath().toUtf8());
    EXPECT_EQ(folder.readBytes("stdin.txt").value_or(QByteArray()).trimmed(), QByteArray("/dev/null"));
    EXPECT_EQ(folder.readBytes("fds.txt"), QByteArray("open:\n"));
}

TEST(RunProcessAndWait, MissingProgramRaisesNamingTheCommandLine)
{
    EXPECT_TRUE(raisesErrorNaming([] { runProcessAndWait("no-such-program-tolvara a.vbs"); },
                                  {"no-such-program-tolvara a.vbs"}));
    EXPECT_THROW(runProcessAndWait(""), PlatformError);
}

TEST(StartProcess, WaitGivesTheStatusOfAChildThatRanMeanwhile)
{
    const TemporaryWorkFolder folder;
    StartedProcess started = startProcess({"sh", "-c", "echo ran > ran.txt; exit 3"});
    // The caller works on while the child runs.
    QThread::msleep(100);
    EXPECT_EQ(started.wait(), 3);
    EXPECT_EQ(folder.readBytes("ran.txt"), QByteArray("ran\n"));
}

TEST(StartProcess, AChildDroppedUnwaitedIsEndedWithEverythingItStarted)
{
    const TemporaryWorkFolder folder;
    {
        const StartedProcess started =
            startProcess({"sh", "-c", "echo $$ > script.pid; sleep 1000 & echo $! > child.pid; wait"});
        // Waits up to five seconds for the final newline, as the file exists before its content
        // does. script.pid is written earlier, so it is complete by then as well.
        for (int tries = 0; tries < 500 && !folder.readBytes("child.pid").value_or(QByteArray()).endsWith('\n');
             ++tries) {
            QThread::msleep(10);
        }
        // Dropped as when the caller raises before it waits.
    }
    for (const char* file : {"script.pid", "child.pid"}) {
        // A missing or empty file gives 0, which the next check turns away before it is used as a
        // process id.
        const pid_t pid = folder.readBytes(file).value_or(QByteArray()).trimmed().toInt();
        ASSERT_GT(pid, 0) << file;
        EXPECT_FALSE(stillRunning(pid)) << file << " still runs";
    }
}

TEST(FindProgram, BesideTheToolThenPathNeverTheCurrentDirectory)
{
    const TemporaryWorkFolder folder;
    // wscript lies beside the test executable.
    EXPECT_TRUE(findProgram("wscript").endsWith("/wscript"));
    EXPECT_TRUE(findProgram("sh").startsWith('/'));
    // Neither the current folder nor a folder below it, however PATH names
    // them (".", an empty entry, a relative one).
    folder.writeScript("only-here", "#!/bin/sh\nexit 0\n");
    folder.makeDirectory("bin");
    folder.writeScript("bin/only-below", "#!/bin/sh\nexit 0\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray(".::bin:") + path);
    EXPECT_EQ(findProgram("only-here"), QString());
    EXPECT_EQ(findProgram("only-below"), QString());
    EXPECT_THROW(runProcessAndWait("only-here"), PlatformError);
    qputenv("PATH", path);
}
