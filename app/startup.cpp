#include "app/startup.h"

#include "window/Unit1.h"
#include "bridge/script_contract.h"
#include "platform/one_window_per_folder.h"
#include "widgets/error_display.h"
#include "widgets/screen_centre.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(windowLog, "tolvara.window", QtWarningMsg)

// Brings the box open, or else the window, to the front: the box is what
// the person has to answer, also the error box of a start that failed
// before its window opened. Where the window system lets no program raise
// itself (Wayland), the alert asks for the person's attention instead.
void comeForward(QWidget* window)
{
    qCInfo(windowLog) << "a second start asked the window to come forward";
    QWidget* front = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : window;
    if (front == nullptr) {
        // Still being built: it comes up at the front when it is shown.
        return;
    }
    if (window != nullptr && window->isMinimized()) {
        window->showNormal();
    }
    qCInfo(windowLog) << "brought forward:" << front->metaObject()->className();
    front->raise();
    front->activateWindow();
    QApplication::alert(front);
}

void runWindows(QPointer<QWidget>& shownWindow)
{
    setApplicationTitle(QString());
    TForm1 form;
    form.setFixedSize(form.sizeHint());
    centreOnScreen(form);
    shownWindow = &form;
    form.show();
    QApplication::exec();
}

} // namespace

void setApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Tolvara"));
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        icon.addFile(QStringLiteral(":/icons/tolvara-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

int startTool()
{
    // Two windows on one folder would share its exchange files and its
    // remembered adapter, and change one adapter with the other's choice: a
    // second start runs nothing and brings the first window forward.
    OneWindowPerFolder oneWindow(ScriptContract::workDirectory);
    if (!oneWindow.isFirst()) {
        oneWindow.askFirstToComeForward(800ms);
        return 0;
    }
    // Answered from now on, while the window is built and after a start-up
    // error too, whose box is then what comes forward.
    QPointer<QWidget> shownWindow;
    QObject::connect(&oneWindow, &OneWindowPerFolder::comeForwardRequested,
                     [&shownWindow] { comeForward(shownWindow); });
    try {
        runWindows(shownWindow);
    } catch (...) {
        showCurrentError(nullptr);
    }
    return 0;
}
