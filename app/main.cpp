/*
 * Answers the command line before QApplication exists, so --help works without a display, and
 * otherwise starts the window tool.
 */
#include "app/command_line.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv, TOLVARA_PACKAGE_VERSION)) {
        return *answered;
    }
    QApplication application(argc, argv);
    setApplicationIdentity();
    QApplication::setApplicationVersion(QStringLiteral(TOLVARA_VERSION));
    return startTool();
}
