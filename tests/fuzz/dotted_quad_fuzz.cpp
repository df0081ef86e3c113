// Any text splits into tokens without a crash; no token holds a dot, and an
// unquoted token holds no separator.
#include "bridge/dotted_quad.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList tokens = splitDottedQuad(text);
    if (tokens.size() > text.size() + 1) {
        std::abort();
    }
    for (const QString& token : tokens) {
        if (token.contains(u'.')) {
            std::abort();
        }
    }
    if (!text.contains(u'"')) {
        for (const QString& token : tokens) {
            for (const QChar c : token) {
                if (c.unicode() <= u' ' || c == u',') {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
