/*
 * Checks the octet rule from two sides. Each mask file's text is split into tokens and passed to
 * the decision, whose result must match the shared table; the change rule is then run alone over
 * all sixteen flag combinations. Both sides compare flags as a string of 1s and 0s, first octet
 * leftmost.
 */
#include "window/octet_editing.h"

#include "bridge/dotted_quad.h"
#include "mask_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <ostream>
#include <string>

namespace {
std::string patternOf(const std::array<bool, 4>& octetEnabled)
{
    std::string pattern;
    for (const bool enabled : octetEnabled) {
        pattern += enabled ? '1' : '0';
    }
    return pattern;
}
} // namespace

class MaskRules : public ::testing::TestWithParam<MaskCase> { };

void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST_P(MaskRules, DecideTheOctetsLeftToTheHostAndTheChange)
{
    const OctetEditing editing = decideOctetEditing(splitDottedQuad(QString::fromUtf8(GetParam().mask)));
    EXPECT_EQ(patternOf(editing.octetEnabled), GetParam().pattern);
    EXPECT_EQ(editing.changeEnabled, GetParam().change);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskRules, ::testing::ValuesIn(maskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(OctetEditing, ChangeAllowedOnlyForRunsEndingAtTheFourthOctet)
{
    // Every way four octets can be editable: only a run of them that ends
    // with the fourth allows a change.
    const char* const allowed[] = {"0001", "0011", "0111", "1111"};
    for (int bits = 0; bits < 16; ++bits) {
        // The first octet takes the highest bit, so the pattern reads like the binary number: 3
        // gives "0011", which is allowed, and 5 gives "0101", which is not.
        const std::array<bool, 4> e{(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
        const std::string pattern = patternOf(e);
        const bool expected = std::find(std::begin(allowed), std::end(allowed), pattern) != std::end(allowed);
        EXPECT_EQ(changeAllowedFor(e), expected) << pattern;
    }
}
