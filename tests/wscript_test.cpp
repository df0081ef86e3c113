// The wscript stand-in that runs the adapter scripts (work/wscript).
#include "command_line_split.h"

#include "temporary_work_folder.h"

#include <gtest/gtest.h>

TEST(WscriptStandIn, RunsTheScriptFromTheCurrentDirectoryWithItsArguments)
{
    const TemporaryWorkFolder folder;
    folder.writeBytes("args.vbs", "printf '%s|' \"$@\" > args.txt\nexit 5\n");
    EXPECT_EQ(runProcessAndWait("wscript args.vbs one \"two words\""), 5);
    EXPECT_EQ(folder.readBytes("args.txt"), QByteArray("one|two words|"));
    // A missing script is a failure, never a silent success.
    EXPECT_NE(runProcessAndWait("wscript no-such-script.vbs"), 0);
    EXPECT_NE(runProcessAndWait("wscript"), 0);
}
