/*
 * Parses an integer in one pass: blanks, sign, base prefix, then digits gathered into a 64-bit
 * magnitude. Every rejection goes through raiseNotAnInteger, which throws with the whole text.
 */
#include "platform/integer_conversion.h"

#include "platform/platform_error.h"

#include <cstdint>
#include <limits>

namespace {

[[noreturn]] void raiseNotAnInteger(const QString& text)
{
    throw PlatformError(QStringLiteral("「%1」は有効な整数ではありません").arg(text));
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9') {
        value = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
        value = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
        value = u - u'A' + 10;
    }
    // Rejects hexadecimal letters in a decimal number: 'a' gives 10, which is not below base 10,
    // so the result is -1.
    return value < base ? value : -1;
}

} // namespace

int convertToInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length && text.at(i) == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < length && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < length && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < length && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // No digits are left: the empty text, blanks alone, a bare sign, "$" or "0x" end here.
    if (i == length) {
        raiseNotAnInteger(text);
    }
    // Accumulate the magnitude; the limit lets -2147483648 through.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    std::int64_t magnitude = 0;
    for (; i < length; ++i) {
        const int digit = digitValue(text.at(i), base);
        if (digit < 0) {
            raiseNotAnInteger(text);
        }
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is. "$FFFFFFFF" reaches 4294967295 and raises instead of wrapping to -1.
        if (magnitude > limit) {
            raiseNotAnInteger(text);
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}
