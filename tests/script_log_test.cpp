// The reasons a script gives on standard error reach the tool's log, a
// message per line, named by the script, through the runner.
#include "bridge/script_log.h"

#include "bridge/script_contract.h"
#include "bridge/script_runner.h"
#include "log_recorder.h"
#include "raised_error.h"
#include "temporary_work_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call of logScriptReasons and what it must log: status and errorOutput go in, and the
// recorded messages must match logged in number, order, type and text. An empty logged means that
// nothing may be logged.
struct ReasonCase {
    const char* name;
    int status;
    QByteArray errorOutput;
    std::vector<std::pair<QtMsgType, QString>> logged;
};

// The rows fix how a line becomes a message: one that lacks the script's name gets it in front,
// one marked as a notice is logged as info instead of a warning, blank lines and the CR of a CR LF
// are dropped, and a last line without a newline still counts. With no output at all the status
// decides: 1 gives one made-up warning, 0 gives silence.
const ReasonCase reasonCases[] = {
    {"a reason",
     1,
     "enableStatic.vbs: 198.51.100.77 is held by another host on lan1\n",
     {{QtWarningMsg, "enableStatic.vbs: 198.51.100.77 is held by another host on lan1"}}},
    {"a shell error without the name",
     2,
     "./enableStatic.vbs: 3: syntax error\n",
     {{QtWarningMsg, "enableStatic.vbs: ./enableStatic.vbs: 3: syntax error"}}},
    {"a notice",
     0,
     "enableStatic.vbs: notice: the kernel's view of lan1 is shown\n",
     {{QtInfoMsg, "enableStatic.vbs: notice: the kernel's view of lan1 is shown"}}},
    {"two lines and blank ones",
     1,
     "\nenableStatic.vbs: first\r\n\nenableStatic.vbs: second",
     {{QtWarningMsg, "enableStatic.vbs: first"}, {QtWarningMsg, "enableStatic.vbs: second"}}},
    {"a failure without a reason", 1, "", {{QtWarningMsg, "enableStatic.vbs: ended with status 1 and gave no reason"}}},
    {"success in silence", 0, "", {}},
};

} // namespace

TEST(ScriptLog, EachLineOfAReasonIsLoggedUnderTheScriptsCategory)
{
    for (const ReasonCase& row : reasonCases) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, since the count below is compared with this row's messages
        // alone.
        const LogRecorder recorder;
        logScriptReasons(QStringLiteral("enableStatic.vbs"), row.status, row.errorOutput);
        // Stops the test on a wrong count, as the loop below indexes the messages by the row's
        // length.
        ASSERT_EQ(LogRecorder::messages().size(), row.logged.size());
        for (std::size_t i = 0; i < row.logged.size(); ++i) {
            EXPECT_EQ(LogRecorder::messages()[i].category, QStringLiteral("tolvara.script"));
            EXPECT_EQ(LogRecorder::messages()[i].type, row.logged[i].first);
            EXPECT_EQ(LogRecorder::messages()[i].text, row.logged[i].second);
        }
    }
}

TEST(ScriptLog, TheRunnerPassesOnWhatAnAdapterScriptSays)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeScript("work/enableStatic.vbs",
                       "echo 'enableStatic.vbs: NetworkManager did not answer connection modify within 10 s' >&2\n"
                       "exit 1\n");
    // Fails without a word, so its message has to be made from its status.
    folder.writeScript("work/enableDHCP.vbs", "exit 1\n");
    const LogRecorder recorder;
    runAdapterScript(AdapterScript::StaticAddress);
    runAdapterScript(AdapterScript::AutomaticAddress);
    EXPECT_EQ(LogRecorder::texts("tolvara.script"),
              QStringList({"enableStatic.vbs: NetworkManager did not answer connection modify within 10 s",
                           "enableDHCP.vbs: ended with status 1 and gave no reason"}));
}

TEST(ScriptLog, AScriptEndedForOutlivingItsBoundStillHasItsReasonsLogged)
{
    const TemporaryWorkFolder folder;
    folder.makeDirectory("work/data");
    folder.writeScript("work/enableStatic.vbs",
                       "echo 'enableStatic.vbs: waiting for the password prompt' >&2\n"
                       "sleep 30\n");
    // The limit outlives this test, so it is put back before the expectations. At 300 ms it ends
    // the script during its sleep of 30 s, after the echo has run.
    const auto saved = adapterScriptTimeLimit();
    setAdapterScriptTimeLimit(std::chrono::milliseconds(300));
    const LogRecorder recorder;
    const bool raised = raisesErrorNaming([] { runAdapterScript(AdapterScript::StaticAddress); }, {"enableStatic.vbs"});
    setAdapterScriptTimeLimit(saved);
    EXPECT_TRUE(raised);
    EXPECT_EQ(LogRecorder::texts("tolvara.script"), QStringList({"enableStatic.vbs: waiting for the password prompt"}));
}

TEST(ScriptLog, AKeptErrorOutputIsBounded)
{
    const TemporaryWorkFolder folder;
    // The shell ends with 4 whatever the pipeline before it returns.
    StartedProcess started = startProcess({"sh", "-c", "head -c 20000 /dev/zero | tr '\\0' x >&2; exit 4"},
                                          defaultProcessTimeLimit, ChildErrorOutput::Kept);
    EXPECT_TRUE(started.keptErrorOutput().isEmpty()) << "read before the child has ended";
    EXPECT_EQ(started.wait(), 4);
    const QByteArray kept = started.keptErrorOutput();
    // The two checks together show that the kept bytes are all the child's own x, cut at the limit
    // with no marker added.
    EXPECT_EQ(kept.size(), keptErrorLimit);
    EXPECT_EQ(kept.count('x'), keptErrorLimit);
}
