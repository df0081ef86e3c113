/*
 * Tests compareText and sameText as an order by character code, not by number or locale. A table
 * gives the expected signs, and pairs that collation might merge are compared both ways round.
 */
#include "bridge/text_compare.h"

#include <gtest/gtest.h>

namespace {
int sign(int v)
{
    // Reduces a result to -1, 0 or 1, so its size does not matter: 7 gives 1 - 0 = 1, -4 gives 0 -
    // 1 = -1.
    return (v > 0) - (v < 0);
}

struct OrderCase {
    const char* a;
    const char* b;
    int order;
};

// Text order, not numeric: 3 comes after 255 since its first character is larger, 1000 before it,
// and a prefix before the longer text.
const OrderCase orderCases[] = {
    {"", "0", -1},       {"0", "0", 0},        {"255", "255", 0},   {"254", "255", -1},
    {"3", "255", 1},     {"1000", "255", -1},  {"128", "255", -1},  {"", "", 0},
    {"有効", "有効", 0}, {"成功", "有効", -1}, {"成功", "成功", 0}, {"0", "0 ", -1},
};
} // namespace

TEST(CompareText, OrdersMaskTokensAndResultWords)
{
    for (const OrderCase& c : orderCases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(compareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.order);
    }
}

TEST(CompareText, EmptyTextIsEqualOnlyToItself)
{
    EXPECT_TRUE(sameText(QString(), QString()));
    EXPECT_TRUE(sameText(QString(), QStringLiteral("")));
    EXPECT_FALSE(sameText(QString(), QStringLiteral(" ")));
    EXPECT_FALSE(sameText(QStringLiteral("192.0.2.1"), QString()));
}

// Texts a locale's collation may find equal: different width, kana, case.
TEST(CompareText, TextsThatDifferNeverCompareEqual)
{
    // The last pair differs by an invisible character inside the second word.
    const char* const pairs[][2] = {
        {"ｔｒｕｅ", "true"}, {"あ", "ア"},      {"ｱ", "ア"},           {"２５５", "255"},
        {"a", "A"},           {"有効", "有効 "}, {"成功", "成​功"},
    };
    for (const auto& pair : pairs) {
        const QString a = QString::fromUtf8(pair[0]);
        const QString b = QString::fromUtf8(pair[1]);
        SCOPED_TRACE(std::string(pair[0]) + " vs " + pair[1]);
        EXPECT_FALSE(sameText(a, b));
        // Still an order: one way round is the other's opposite.
        EXPECT_EQ(sign(compareText(a, b)), -sign(compareText(b, a)));
    }
}
