/*
 * Checks convertToInteger against two tables: texts with the value each must give, and texts that
 * must raise an error naming them.
 */
#include "platform/integer_conversion.h"
#include "raised_error.h"

#include "platform/platform_error.h"

#include <gtest/gtest.h>

namespace {
struct GoodCase {
    const char* text;
    int value;
};

// The smallest int is written as a subtraction because 2147483648 by itself does not fit an int.
const GoodCase goodCases[] = {
    {"0", 0},
    {"255", 255},
    {"007", 7},
    {"  42", 42},
    {"+5", 5},
    {"-1", -1},
    {"$FF", 255},
    {"$ff", 255},
    {"0x10", 16},
    {"0X1f", 31},
    {"-$10", -16},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
};

// Spaces may lead but not trail, a tab is no space, and digits outside ASCII do not count. The
// numbers lie just or far beyond the range of int: $100000000 is 2 to the 32nd.
const char* const badCases[] = {
    "",    " ",          "+",           "-",           "$",          "0x",  "12a",   "1 ",   "1\r", "\t1",
    "1.5", "2147483648", "-2147483649", "99999999999", "$100000000", "abc", "0x0x1", "１２", "٣",
};
} // namespace

TEST(ConvertToInteger, AcceptsThePlatformNotations)
{
    for (const GoodCase& c : goodCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convertToInteger(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(ConvertToInteger, RejectsEverythingElseNamingTheText)
{
    for (const char* text : badCases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(raisesErrorNaming([&] { convertToInteger(QString::fromUtf8(text)); }, {QString::fromUtf8(text)}));
    }
}
