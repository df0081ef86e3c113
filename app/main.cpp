#include "app/startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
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
