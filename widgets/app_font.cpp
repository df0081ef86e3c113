/*
 * Makes a Qt font of a given pixel height from a list of Japanese families tried in order.
 */
#include "widgets/app_font.h"

QFont applicationFont(int pixelSize)
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("メイリオ"), QStringLiteral("Meiryo"), QStringLiteral("IPAGothic"),
                                 QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                 QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")});
    // Pixels, not points, keep the height independent of the screen's resolution.
    font.setPixelSize(pixelSize);
    return font;
}
