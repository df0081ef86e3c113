// The integer conversion against a plain reference: the same value where the
// reference accepts the text, an error where it does not.
#include "platform/integer_conversion.h"
#include "platform/platform_error.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {
// Reads leading spaces, one optional sign, an optional $ or 0x prefix and then digits to the very
// end; anything else gives nullopt. "-$10" sets negative, switches to base 16, collects 16 and
// returns -16.
std::optional<long long> reference(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // No digit is left after the prefix, as in "", "+", "$" or "0x".
    if (i == s.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        }
        if (d < 0) {
            return std::nullopt;
        }
        value = value * base + d;
        // The sign is not applied yet, so 2147483648 has to pass for the sake of "-2147483648".
        // Stopping here at each digit also keeps the product far from overflowing long long.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    // Turns away 2147483648 without a minus, which the loop let through.
    if (value > 2147483647LL || value < -2147483648LL) {
        return std::nullopt;
    }
    return value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return 0; // the reference speaks ASCII only
        }
    }
    const std::optional<long long> expected = reference(bytes);
    // An exception of another type is not caught and ends the run as a finding.
    try {
        const int got = convertToInteger(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        if (!expected || *expected != got) {
            std::abort();
        }
    } catch (const PlatformError&) {
        if (expected) {
            std::abort();
        }
    }
    return 0;
}
