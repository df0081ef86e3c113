/*
 * Converts between QString and UTF-8 with a fresh stateless converter per call, so a truncated
 * sequence never carries over into the next call.
 */
#include "platform/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString decodeSystemCodePage(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encodeSystemCodePage(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}
