#include "about/ABOUT.h"
#include "app/Unit1.h"
#include "app/error_display.h"
#include "platform/platform_error.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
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

int runTool()
{
    setApplicationTitle(QString());
    TForm1 form;
    TAboutBox aboutBox(&form);
    form.setAboutBox(&aboutBox);
    form.adjustSize();
    form.setFixedSize(form.sizeHint());
    centreOnScreen(form);
    form.show();
    return QApplication::exec();
}

} // namespace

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
    try {
        runTool();
    } catch (const PlatformError& error) {
        showStandardError(nullptr, error.message());
    } catch (...) {
        showStandardError(nullptr, QString());
    }
    return 0;
}
