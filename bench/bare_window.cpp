// A bare Qt Widgets window of the tool's size: the floor for start-up and
// memory. Prints "shown" once the window is exposed. Each argument adds one
// part of the tool's window, to tell where its start goes:
//   japanese   one label in the tool's Japanese font, which a Japanese
//              interface cannot do without
//   sizes      labels in the font's other two sizes (buttons, selectors)
//   selectors  the four octet selectors of 256 items each
#include "widgets/app_font.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(739, 431);
    const QStringList parts = QApplication::arguments().mid(1);
    const QString japanese = QStringLiteral("ネットワークアダブタの選択：");
    if (parts.contains(QStringLiteral("japanese"))) {
        auto* label = new QLabel(japanese, &window);
        label->setFont(applicationFont(11));
    }
    if (parts.contains(QStringLiteral("sizes"))) {
        for (const int size : {13, 16}) {
            auto* label = new QLabel(japanese, &window);
            label->move(0, size * 3);
            label->setFont(applicationFont(size));
        }
    }
    if (parts.contains(QStringLiteral("selectors"))) {
        QStringList octets;
        for (int value = 0; value <= 255; ++value) {
            octets.append(QString::number(value));
        }
        for (int selector = 0; selector < 4; ++selector) {
            auto* box = new QComboBox(&window);
            box->setGeometry(24 + selector * 77, 120, 59, 32);
            box->setFont(applicationFont(16));
            box->addItems(octets);
        }
    }
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
