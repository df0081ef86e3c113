// Disabled text a person must read (the properties text, the octets the mask
// fixes) reaches 4.5 : 1 against its background, as drawn. On the xcb
// platform (smoke.readability, under Xvfb) the pixels come from the X
// server; elsewhere from the widget's own rendering.
#include "window_fixture.h"

#include "widgets/readable_palette.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

QImage screenshotOf(QWidget& window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return window.screen()->grabWindow(window.winId()).toImage();
    }
    return window.grab().toImage();
}

// The contrast between the most common colour of an area (its background)
// and the pixel that differs most from it (the strongest text pixel).
double textContrastIn(const QImage& image, const QRect& area)
{
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = std::max(best, contrastRatio(QColor(it.key()), QColor(background)));
    }
    return best;
}

// A widget's area in the screenshot, in device pixels, less a margin that
// keeps its frame (and a combo box's arrow) out.
QRect innerArea(const QWidget& window, const QWidget& widget, int margin, int rightMargin, qreal ratio)
{
    const QRect logical(widget.mapTo(&window, QPoint(margin, margin)),
                        QSize(widget.width() - margin - rightMargin, widget.height() - 2 * margin));
    return QRect((logical.topLeft() * ratio), logical.size() * ratio);
}

} // namespace

using ReadabilityTest = WindowTest;

TEST_F(ReadabilityTest, DisabledTextAPersonMustReadReachesTheContrast)
{
    canned("networkAdapterConfiguration", "networkAdapterConfiguration.dat",
           "デバイス: lan0\r\n種類: イーサネット\r\n状態: 接続済み\r\nIPv4アドレス: 192.0.2.10/24\r\n");
    auto form = makeFormWithAdapterChosen();
    ASSERT_FALSE(form->Memo1->isEnabled());
    ASSERT_FALSE(form->ComboBox2->isEnabled());
    ASSERT_TRUE(form->ComboBox5->isEnabled());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(200);

    const QImage shot = screenshotOf(*form);
    const qreal ratio = shot.width() / qreal(form->width());
    SCOPED_TRACE("scale " + std::to_string(ratio));
    const double memo = textContrastIn(shot, innerArea(*form, *form->Memo1, 4, 4, ratio));
    const double octet = textContrastIn(shot, innerArea(*form, *form->ComboBox2, 4, 20, ratio));
    EXPECT_GE(memo, 4.5) << "Memo1";
    EXPECT_GE(octet, 4.5) << "ComboBox2";
}
