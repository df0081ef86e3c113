// How the reader prints text that NetworkManager, udev or the network chose
// (profile names, SSIDs, DHCP options, vendor names): as data that can never
// start a line or a field of what the scripts parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nm {

// Length of the UTF-8 sequence at TEXT[i], 0 when none starts there: the
// check is exact, so a surrogate (ED A0 80), an overlong form (C0 80,
// E0 80 80), a value above U+10FFFF and a truncated sequence are not UTF-8,
// and neither is NUL.
std::size_t utf8Length(std::string_view text, std::size_t i);

// TEXT as the reader prints a value: every UTF-8 character as it is, except
// the control characters (C0 and DEL written as \xNN, C1 as \uNNNN), the
// line and paragraph separators and the bidirectional marks and controls
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), each written
// as \uNNNN, a backslash written as \\, and every byte that is not UTF-8
// written as \xNN: one printed form for each text. The result holds no line
// break of any kind.
std::string visibleText(std::string_view text);

// An SSID's bytes as visibleText prints them: "Cafe:2G" as the network is
// named.
std::string ssidText(const std::vector<std::uint8_t>& bytes);

// A value as nmcli's terse output escapes it where several fields share a
// line: a backslash before each ':' and '\'. Applied after visibleText.
std::string terseEscaped(std::string_view value);

} // namespace nm
