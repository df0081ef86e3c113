#include "app/startup.h"

#include "about/ABOUT.h"
#include "window/Unit1.h"
#include "bridge/exchange_names.h"
#include "platform/one_window_per_folder.h"
#include "widgets/error_display.h"
#include "widgets/screen_centre.h"

#include <QApplication>
#include <QLoggingCategory>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(windowLog, "tolvara.window", QtWarningMsg)

// Brings the window, or the box open over it, to the front. Where the window
// system lets no program raise itself (Wayland), the alert asks for the
// person's attention instead.
void comeForward(QWidget& window)
{
    qCInfo(windowLog) << "a second start asked the window to come forward";
    QWidget* front = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : &window;
    if (window.isMinimized()) {
        window.showNormal();
    }
    front->raise();
    front->activateWindow();
    QApplication::alert(front);
}

void runWindows(OneWindowPerFolder& oneWindow)
{
    setApplicationTitle(QString());
    TForm1 form;
    TAboutBox aboutBox(&form);
    form.setAboutBox(&aboutBox);
    form.setFixedSize(form.sizeHint());
    centreOnScreen(form);
    QObject::connect(&oneWindow, &OneWindowPerFolder::comeForwardRequested, &form, [&form] { comeForward(form); });
    form.show();
    QApplication::exec();
}

} // namespace

int startTool()
{
    // Two windows on one folder would share its exchange files and its
    // remembered adapter, and change one adapter with the other's choice: a
    // second start runs nothing and brings the first window forward.
    OneWindowPerFolder oneWindow(ExchangeNames::workDirectory);
    if (!oneWindow.isFirst()) {
        oneWindow.askFirstToComeForward(800ms);
        return 0;
    }
    try {
        runWindows(oneWindow);
    } catch (...) {
        showCurrentError(nullptr);
    }
    return 0;
}
