#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// A label placed at geometry (96-dpi units) in the tool's font, of the given
// pixel size when one is given. Labels size to their text: one that needs more
// room than geometry gives (a fallback font) grows to the right.
QLabel* makeFixedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int fontPixels = 0);
