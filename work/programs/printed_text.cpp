#include "printed_text.h"

#include <cstdio>

namespace nm {

namespace {

bool continuation(std::string_view text, std::size_t at)
{
    return (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80;
}

// The code point of the valid sequence of LENGTH bytes at TEXT[i].
std::uint32_t codePoint(std::string_view text, std::size_t i, std::size_t length)
{
    static constexpr unsigned char leadMask[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    std::uint32_t value = static_cast<unsigned char>(text[i]) & leadMask[length];
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    }
    return value;
}

// The control characters, the line and paragraph separators, and the
// bidirectional marks, embeddings, overrides and isolates, which could
// reorder what is shown around a name. The joiners that scripts and emoji
// need (U+200C, U+200D) are text.
bool isControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || c == 0x2028 ||
        c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

void appendEscape(std::string& out, std::uint32_t value, bool wide)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, wide ? "\\u%04X" : "\\x%02X", static_cast<unsigned>(value));
    out += escape;
}

} // namespace

std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) {
        return 0;
    }
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The second byte's range where it is narrower than 80..BF: it keeps out
    // the overlong forms (E0, F0), the surrogates (ED) and what lies above
    // U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!continuation(text, i + k)) {
            return 0;
        }
    }
    return length;
}

std::string visibleText(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            appendEscape(visible, static_cast<unsigned char>(text[i]), false);
            ++i;
            continue;
        }
        const std::uint32_t c = codePoint(text, i, length);
        if (c == '\\') {
            visible += "\\\\";
        } else if (isControl(c)) {
            // \xNN is a byte that is not UTF-8 (or an ASCII control, which
            // is its own byte), \uNNNN a character: U+0085 and the lone
            // byte 85 print apart.
            appendEscape(visible, c, c > 0x7f);
        } else {
            visible.append(text.substr(i, length));
        }
        i += length;
    }
    return visible;
}

std::string ssidText(const std::vector<std::uint8_t>& bytes)
{
    return visibleText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string terseEscaped(std::string_view value)
{
    std::string escaped;
    for (const char c : value) {
        if (c == ':' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

} // namespace nm
