// The tool's own start-up with one addition: prints "shown" once the main
// window is up, so that the benchmark can time the start.
#include "about/ABOUT.h"
#include "window/Unit1.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TForm1 form;
    TAboutBox aboutBox(&form);
    form.setAboutBox(&aboutBox);
    form.setFixedSize(form.sizeHint());
    form.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
