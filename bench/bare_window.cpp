// A bare Qt Widgets window of the tool's size: the floor for start-up and
// memory. Prints "shown" once the window is exposed. With the argument
// "japanese" it also shows one label in the tool's Japanese font, which a
// Japanese interface cannot do without.
#include "widgets/app_font.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(739, 431);
    if (argc > 1 && QByteArray(argv[1]) == "japanese") {
        auto* label = new QLabel(QStringLiteral("ネットワークアダブタの選択："), &window);
        label->setFont(applicationFont(11));
    }
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
