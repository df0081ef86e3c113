// Bytes of an exchange file in, lines out: decoding never crashes, only the
// encoding error escapes, lines hold no break, and writing the lines in the
// encoding read gives the same lines back.
#include "bridge/exchange_file.h"
#include "platform/platform_error.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TextEncoding encoding = TextEncoding::SystemCodePage;
    QString text;
    try {
        text = decodeExchangeBytes(bytes, encoding, QStringLiteral("fuzz.dat"));
    } catch (const PlatformError&) {
        return 0;
    }
    if (text.contains(QChar(u'\0'))) {
        std::abort();
    }
    const QStringList lines = splitLines(text);
    QString whole;
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n')) {
            std::abort();
        }
        whole += line + QStringLiteral("\r\n");
    }
    TextEncoding again = TextEncoding::SystemCodePage;
    const QString reread = decodeExchangeBytes(encodeExchangeText(whole, encoding), again, QStringLiteral("fuzz.dat"));
    if (again != encoding && !(lines.isEmpty() && encoding == TextEncoding::SystemCodePage)) {
        std::abort();
    }
    if (splitLines(reread) != lines) {
        std::abort();
    }
    return 0;
}
