#include "app/startup.h"

#include "about/ABOUT.h"
#include "app/Unit1.h"
#include "app/error_display.h"
#include "platform/platform_error.h"

#include <QApplication>
#include <QScreen>

namespace {

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void runWindows()
{
    setApplicationTitle(QString());
    TForm1 form;
    TAboutBox aboutBox(&form);
    form.setAboutBox(&aboutBox);
    form.setFixedSize(form.sizeHint());
    centreOnScreen(form);
    form.show();
    QApplication::exec();
}

} // namespace

int startTool()
{
    try {
        runWindows();
    } catch (const PlatformError& error) {
        showStandardError(nullptr, error.message());
    } catch (...) {
        showStandardError(nullptr, QString());
    }
    return 0;
}
