#include "widgets/readable_palette.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumContrast = 4.5;
// A little above the minimum: the rendered text's anti-aliasing and the
// rounding of colour channels should not take it below.
constexpr double targetContrast = 4.7;

double channelLuminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& colour)
{
    return 0.2126 * channelLuminance(colour.redF()) + 0.7152 * channelLuminance(colour.greenF()) +
        0.0722 * channelLuminance(colour.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

void makeReadable(QPalette& palette, QPalette::ColorRole text, QPalette::ColorRole background)
{
    const QColor disabled = palette.color(QPalette::Disabled, text);
    const QColor enabled = palette.color(QPalette::Active, text);
    const QColor behind = palette.color(QPalette::Disabled, background);
    if (contrastRatio(disabled, behind) >= minimumContrast) {
        return;
    }
    // The enabled colour is readable by design; the first step towards it
    // that reads well enough keeps the text as grey as it can be.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mix(disabled, enabled, step / 20.0);
        if (contrastRatio(candidate, behind) >= targetContrast || step == 20) {
            palette.setColor(QPalette::Disabled, text, candidate);
            return;
        }
    }
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette withReadableDisabledText(const QPalette& palette)
{
    QPalette readable = palette;
    makeReadable(readable, QPalette::Text, QPalette::Base);
    makeReadable(readable, QPalette::WindowText, QPalette::Window);
    makeReadable(readable, QPalette::ButtonText, QPalette::Button);
    return readable;
}
