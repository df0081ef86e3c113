#include "window/octet_editing.h"

#include "bridge/dotted_quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace {
struct MaskCase {
    const char* mask;
    const char* pattern; // enabled octets, 1 = editable
    bool change;
};

const MaskCase maskCases[] = {
    {"255.255.255.0\r\n", "0001", true},
    {"255.255.0.0\r\n", "0011", true},
    {"255.0.0.0\r\n", "0111", true},
    {"0.0.0.0\r\n", "1111", true},
    {"255.255.255.128\r\n", "0001", true},
    {"255.255.255.252\r\n", "0001", true},
    {"255.255.255.255\r\n", "0000", false},
    {"255.0.255.0\r\n", "0101", false},
    {"0.255.255.255\r\n", "1000", false},
    {"255.255.255.3\r\n", "0000", false}, // "3" sorts above "255"
    {"255.255.255.1000\r\n", "0001", true}, // "1000" sorts below "255"
    {",255.255.0\r\n", "0001", true}, // an empty token sorts below "0": fixed
    {"255.255.255.0\r\n64\r\n", "0000", false},
    {"255.255.255.0\r\n255.255.0.0\r\n", "0000", false},
    {"", "0000", false},
    {"255.255.0\r\n", "0000", false},
};

std::string patternOf(const std::array<bool, 4>& octetEnabled)
{
    std::string pattern;
    for (const bool enabled : octetEnabled) {
        pattern += enabled ? '1' : '0';
    }
    return pattern;
}
} // namespace

TEST(OctetEditing, MaskTable)
{
    for (const MaskCase& c : maskCases) {
        SCOPED_TRACE(c.mask);
        const OctetEditing editing = decideOctetEditing(splitDottedQuad(QString::fromUtf8(c.mask)));
        EXPECT_EQ(patternOf(editing.octetEnabled), c.pattern);
        EXPECT_EQ(editing.changeEnabled, c.change);
    }
}

TEST(OctetEditing, ChangeAllowedOnlyForRunsEndingAtTheFourthOctet)
{
    // Every way four octets can be editable: only a run of them that ends
    // with the fourth allows a change.
    const char* const allowed[] = {"0001", "0011", "0111", "1111"};
    for (int bits = 0; bits < 16; ++bits) {
        const std::array<bool, 4> e{(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
        const std::string pattern = patternOf(e);
        const bool expected = std::find(std::begin(allowed), std::end(allowed), pattern) != std::end(allowed);
        EXPECT_EQ(changeAllowedFor(e), expected) << pattern;
    }
}
