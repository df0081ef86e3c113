// A palette's disabled texts are made readable (the contrast as WCAG 2
// defines it): each that falls short of 4.5 : 1 against its disabled
// background moves towards its enabled colour only as far as it must, and
// one that reads already is left as it is; in a light scheme and a dark one,
// for text, window text and button text. How the window draws them is
// readability_test.cpp's.
#include "widgets/readable_palette.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

struct PaletteCase {
    const char* name;
    QColor disabled;
    QColor background;
    QColor enabled;
    bool moved;
};

const PaletteCase paletteCases[] = {
    {"grey that reads (4.54 : 1) on white", QColor(0x76, 0x76, 0x76), Qt::white, Qt::black, false},
    {"grey short of it (3.95 : 1) on white", QColor(0x80, 0x80, 0x80), Qt::white, Qt::black, true},
    {"light grey (2.3 : 1) on white", QColor(0xaa, 0xaa, 0xaa), Qt::white, Qt::black, true},
    {"white on white", Qt::white, Qt::white, Qt::black, true},
    {"dark grey (3.0 : 1) on black", QColor(0x59, 0x59, 0x59), Qt::black, Qt::white, true},
};

const std::pair<QPalette::ColorRole, QPalette::ColorRole> roles[] = {
    {QPalette::Text, QPalette::Base},
    {QPalette::WindowText, QPalette::Window},
    {QPalette::ButtonText, QPalette::Button},
};

} // namespace

TEST(ReadablePalette, ContrastAsWcagDefinesIt)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#6D6D6D"), QColor("#F0F0F0")), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(190, 190, 190), QColor(239, 239, 239)), 1.6, 0.05);
}

TEST(ReadablePalette, LightAndDarkSchemesBothReadWhileStayingDisabled)
{
    QPalette light;
    light.setColor(QPalette::Active, QPalette::Text, Qt::black);
    light.setColor(QPalette::Disabled, QPalette::Text, QColor(190, 190, 190));
    light.setColor(QPalette::Disabled, QPalette::Base, QColor(239, 239, 239));
    QPalette dark;
    dark.setColor(QPalette::Active, QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(70, 70, 70));
    dark.setColor(QPalette::Disabled, QPalette::Base, QColor(45, 45, 45));
    for (const QPalette& scheme : {light, dark}) {
        const QPalette readable = withReadableDisabledText(scheme);
        const QColor text = readable.color(QPalette::Disabled, QPalette::Text);
        EXPECT_GE(contrastRatio(text, readable.color(QPalette::Disabled, QPalette::Base)), 4.5);
        // Still told apart from enabled text.
        EXPECT_NE(text, readable.color(QPalette::Active, QPalette::Text));
    }
    // A scheme that already reads well is left as it is.
    QPalette fine = light;
    fine.setColor(QPalette::Disabled, QPalette::Text, QColor("#555555"));
    EXPECT_EQ(withReadableDisabledText(fine).color(QPalette::Disabled, QPalette::Text), QColor("#555555"));
}

TEST(ReadablePalette, DisabledTextMovesTowardsEnabledTextOnlyAsFarAsItMust)
{
    for (const PaletteCase& c : paletteCases) {
        for (const auto& [text, background] : roles) {
            SCOPED_TRACE(std::string(c.name) + ", role " + std::to_string(text));
            QPalette palette;
            palette.setColor(QPalette::Disabled, text, c.disabled);
            palette.setColor(QPalette::Disabled, background, c.background);
            palette.setColor(QPalette::Active, text, c.enabled);
            const QColor made = withReadableDisabledText(palette).color(QPalette::Disabled, text);
            EXPECT_GE(contrastRatio(made, c.background), 4.5);
            if (!c.moved) {
                EXPECT_EQ(made, c.disabled);
                continue;
            }
            EXPECT_NE(made, c.disabled);
            // Still greyer than enabled text: a step of the twenty past the
            // one that reads would be further than it must.
            EXPECT_LT(contrastRatio(made, c.background), 5.6);
        }
    }
}
