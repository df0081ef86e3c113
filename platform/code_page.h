#pragma once

#include <QByteArray>
#include <QString>

// The system code page: UTF-8, as Qt assumes on Unix. Decoding never fails;
// invalid bytes become U+FFFD.
QString decodeSystemCodePage(const QByteArray& bytes);
QByteArray encodeSystemCodePage(const QString& text);
