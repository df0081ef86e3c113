// The tool's own start-up (the one-window check, the windows, the first
// runs) with one addition: prints "shown" once the main window is up, so
// that the benchmark can time the start.
#include "app/startup.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Waits for the main window's first show; "shown" follows in the next turn
// of the event loop, as the bare window's does.
class ShownReporter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Form1")) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    ShownReporter reporter;
    application.installEventFilter(&reporter);
    return startTool();
}
