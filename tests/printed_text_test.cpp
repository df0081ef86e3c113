// The reader's printing of text that others chose: nothing a name holds may
// start a line or a field of what the scripts parse, and UTF-8 is read
// exactly.
#include "work/programs/printed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the bytes given and the exact bytes expected back. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
struct Printed {
    const char* name;
    // A std::string rather than a C string, so that a row can hold a NUL: the "nul" row passes the
    // length 3, as the literal alone would end after "a".
    std::string raw;
    std::string visible;
};

class VisibleTextTest : public ::testing::TestWithParam<Printed> { };

TEST_P(VisibleTextTest, PrintsTheTextAsData)
{
    EXPECT_EQ(nm::visibleText(GetParam().raw), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Names, VisibleTextTest,
    ::testing::Values(Printed{"plain", "Home 5G", "Home 5G"},
                      Printed{"colon_and_backslash", "Cafe:2G\\x", "Cafe:2G\\\\x"},
                      // Not printed as a line break would be.
                      Printed{"an_escape_as_text", "x\\x0A", "x\\\\x0A"},
                      Printed{"japanese", "自宅のネットワーク", "自宅のネットワーク"},
                      Printed{"newline_then_a_field", "x\nIP4.DNS[1]:6.6.6.6", "x\\x0AIP4.DNS[1]:6.6.6.6"},
                      Printed{"carriage_return", "x\rGENERAL.STATE:100", "x\\x0DGENERAL.STATE:100"},
                      Printed{"tab", "a\tb", "a\\x09b"}, Printed{"delete", "a\x7f", "a\\x7F"},
                      Printed{"nul", std::string("a\0b", 3), "a\\x00b"},
                      // A C1 control is a character, written apart from the
                      // lone byte of the same number.
                      Printed{"next_line_c1",
                              "a\xc2\x85"
                              "b",
                              "a\\u0085b"},
                      Printed{"lone_byte_85",
                              "a\x85"
                              "b",
                              "a\\x85b"},
                      Printed{"last_c1_control",
                              "a\xc2\x9f"
                              "b",
                              "a\\u009Fb"},
                      Printed{"first_after_c1",
                              "a\xc2\xa0"
                              "b",
                              "a\xc2\xa0"
                              "b"},
                      Printed{"left_to_right_mark",
                              "a\xe2\x80\x8e"
                              "b",
                              "a\\u200Eb"},
                      Printed{"right_to_left_mark",
                              "a\xe2\x80\x8f"
                              "b",
                              "a\\u200Fb"},
                      Printed{"arabic_letter_mark",
                              "a\xd8\x9c"
                              "b",
                              "a\\u061Cb"},
                      Printed{"line_separator",
                              "a\xe2\x80\xa8"
                              "b",
                              "a\\u2028b"},
                      Printed{"paragraph_separator",
                              "a\xe2\x80\xa9"
                              "b",
                              "a\\u2029b"},
                      Printed{"left_to_right_embedding",
                              "a\xe2\x80\xaa"
                              "b",
                              "a\\u202Ab"},
                      Printed{"right_to_left_override",
                              "a\xe2\x80\xae"
                              "b",
                              "a\\u202Eb"},
                      Printed{"left_to_right_isolate",
                              "a\xe2\x81\xa6"
                              "b",
                              "a\\u2066b"},
                      Printed{"pop_directional_isolate",
                              "a\xe2\x81\xa9"
                              "b",
                              "a\\u2069b"},
                      // Around those ranges, and the joiners scripts and emoji need.
                      Printed{"narrow_no_break_space",
                              "a\xe2\x80\xaf"
                              "b",
                              "a\xe2\x80\xaf"
                              "b"},
                      Printed{"after_the_isolates",
                              "a\xe2\x81\xaa"
                              "b",
                              "a\xe2\x81\xaa"
                              "b"},
                      Printed{"zero_width_joiner",
                              "a\xe2\x80\x8d"
                              "b",
                              "a\xe2\x80\x8d"
                              "b"},
                      Printed{"zero_width_non_joiner",
                              "a\xe2\x80\x8c"
                              "b",
                              "a\xe2\x80\x8c"
                              "b"},
                      Printed{"latin1_byte", "caf\xe9", "caf\\xE9"},
                      Printed{"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
                      Printed{"overlong_nul", "\xc0\x80", "\\xC0\\x80"},
                      Printed{"overlong_three_bytes", "\xe0\x80\x80", "\\xE0\\x80\\x80"},
                      Printed{"overlong_four_bytes", "\xf0\x80\x80\x80", "\\xF0\\x80\\x80\\x80"},
                      Printed{"above_u10ffff", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                      Printed{"truncated", "ok\xe3\x81", "ok\\xE3\\x81"},
                      Printed{"largest_code_point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
                      Printed{"last_before_surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"}),
    [](const ::testing::TestParamInfo<Printed>& info) { return std::string(info.param.name); });

// Shares its suite name with the fixture above without clashing, because the table's tests run
// under the prefix "Names/".
TEST(VisibleTextTest, NoValueCanHoldALineBreak)
{
    std::string every;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    // In rising order no lead byte is followed by a continuation byte, so the loop yields no valid
    // multi-byte character. The two line breaks that UTF-8 writes in several bytes, U+2028 and
    // U+0085, are therefore added whole. The last byte before them, FF, starts no sequence and
    // cannot absorb them.
    const std::string visible = nm::visibleText(every + "\xe2\x80\xa8\xc2\x85");
    // The length 3 puts the NUL into the set searched for; without it the set would end before the
    // NUL.
    EXPECT_EQ(visible.find_first_of(std::string("\n\r\0", 3)), std::string::npos);
    // These two breaks are looked for as whole sequences, since the search for single control
    // characters above cannot see them.
    EXPECT_EQ(visible.find("\xe2\x80\xa8"), std::string::npos);
    EXPECT_EQ(visible.find("\xc2\x85"), std::string::npos);
}

TEST(SsidTextTest, TheNetworkAsItIsNamed)
{
    const std::string name = "Cafe:2G";
    // The argument is built from a pair of iterators, so its length comes from the string and not
    // from a terminator. The colon stays bare here, unlike in the list field tested below.
    EXPECT_EQ(nm::ssidText({name.begin(), name.end()}), "Cafe:2G");
    const std::string hostile = "x\nIP4.ADDRESS[1]:10.0.0.9/1";
    // Left as it is, the newline would let the rest of the name stand at the start of a line and
    // read as an address field. Escaped, it keeps the whole name on one line.
    EXPECT_EQ(nm::ssidText({hostile.begin(), hostile.end()}), "x\\x0AIP4.ADDRESS[1]:10.0.0.9/1");
}

TEST(TerseEscapedTest, ColonsAndBackslashesOfAListField)
{
    // Without the C++ escapes, the five characters a:b\c become the seven characters a\:b\\c.
    // Doubling the backslash as well keeps one that belongs to the text apart from one that marks
    // a colon.
    EXPECT_EQ(nm::terseEscaped("a:b\\c"), "a\\:b\\\\c");
}

} // namespace
