#include "app/command_line.h"
#include "app/startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = answerCommandLine(argc, argv, TOLVARA_PACKAGE_VERSION)) {
        return *answered;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvara"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVARA_VERSION));
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/tolvara-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
    return startTool();
}
