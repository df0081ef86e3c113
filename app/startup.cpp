#include "app/startup.h"

#include "about/ABOUT.h"
#include "app/Unit1.h"
#include "widgets/error_display.h"
#include "widgets/screen_centre.h"

#include <QApplication>

namespace {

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
    } catch (...) {
        showCurrentError(nullptr);
    }
    return 0;
}
