/*
 * Builds a named label at a given place, never narrower than its text needs.
 */
#include "widgets/fixed_label.h"

#include "widgets/app_font.h"

#include <QLabel>

QLabel* makeFixedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int fontPixels)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (fontPixels > 0) {
        label->setFont(applicationFont(fontPixels));
    }
    label->setGeometry(geometry);
    // Comes after the font, which sizeHint depends on: a width of 154 with a hint of 180 becomes
    // 180.
    label->resize(qMax(geometry.width(), label->sizeHint().width()), geometry.height());
    return label;
}
