#pragma once

#include <QString>

// Converts text to a signed 32-bit integer: optional leading blanks, an
// optional sign, then decimal digits or hexadecimal digits after "$" or "0x",
// and nothing after the number. Anything else, the empty text included, and a
// value outside the 32-bit range raise PlatformError naming the text.
int convertToInteger(const QString& text);
