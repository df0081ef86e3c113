/*
 * Checks splitDottedQuad against a table of texts and the tokens they must give. Each row runs as
 * a test of its own, and the whole list is compared, so order, count and empty tokens matter.
 */
#include "bridge/dotted_quad.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {
struct SplitCase {
    const char* name;
    QString text;
    QStringList tokens;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in SplitCase's namespace to
// be used for printing a row.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

QStringList L(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

// Dots and commas differ on empty tokens: 1..2 gives two tokens, while 1,,2 keeps an empty one
// between them. The NUL row passes its length, 12 + 1 + 2 = 15, because fromUtf8 would otherwise
// stop at the NUL and the .5 would never reach the splitter.
const SplitCase splitCases[] = {
    {"address_with_crlf", "192.168.1.10\r\n", L({"192", "168", "1", "10"})},
    {"mask_without_break", "255.255.255.0", L({"255", "255", "255", "0"})},
    {"mask_with_crlf", "255.255.255.0\r\n", L({"255", "255", "255", "0"})},
    {"second_line_ipv6", "10.0.0.1\r\nfe80::1\r\n", L({"10", "0", "0", "1", "fe80::1"})},
    {"second_line_prefix", "255.255.255.0\r\n64\r\n", L({"255", "255", "255", "0", "64"})},
    {"two_masks", "255.255.255.0\r\n255.255.0.0\r\n", L({"255", "255", "255", "0", "255", "255", "0", "0"})},
    {"empty", "", L({})},
    {"only_break", "\r\n", L({})},
    {"leading_comma", ",1.2.3.4", L({"", "1", "2", "3", "4"})},
    {"double_comma", "1,,2", L({"1", "", "2"})},
    {"comma_then_blank", "1, 2", L({"1", "2"})},
    {"comma_at_line_end", "1.2.3.4,\r\n", L({"1", "2", "3", "4"})},
    {"comma_very_last", "1.2.3.4,", L({"1", "2", "3", "4", ""})},
    {"quoted_kept_whole", "\"1.2\".3.4.5", L({"1 2", "3", "4", "5"})},
    {"doubled_quote", "\"a\"\"b\".1", L({"a\"b", "1"})},
    {"unclosed_quote", "1.\"2.3", L({"1", "2 3"})},
    {"tabs_and_controls", "\t1\x01.2\x1f 3 .4", L({"1", "2", "3", "4"})},
    {"empty_octets", "1..2", L({"1", "2"})},
    {"leading_zero_kept", "010.001.0.7", L({"010", "001", "0", "7"})},
    {"dollar_hex_kept", "$C0.168.1.1", L({"$C0", "168", "1", "1"})},
    {"nul_ends_the_text", QString::fromUtf8("192.168.1.10\0.5", 15), L({"192", "168", "1", "10"})},
};
} // namespace

class SplitDottedQuad : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitDottedQuad, GivesTheTokensOfTheText)
{
    EXPECT_EQ(splitDottedQuad(GetParam().text), GetParam().tokens);
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, SplitDottedQuad, ::testing::ValuesIn(splitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
