#pragma once

#include <QPalette>

class QColor;

// The contrast of two colours as WCAG 2 defines it, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The palette with its disabled texts made readable: each disabled text
// colour (text, window text, button text) is moved towards its enabled
// colour until it reaches 4.5 : 1 against its disabled background. It stays
// greyer than enabled text, and a dark scheme stays dark.
QPalette withReadableDisabledText(const QPalette& palette);
