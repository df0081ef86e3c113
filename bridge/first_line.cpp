/*
 * Tests for an empty first line; a zero-byte file has no line and raises instead.
 */
#include "bridge/first_line.h"

#include "bridge/exchange_file.h"
#include "bridge/text_compare.h"

bool firstLineIsEmpty(const QString& path)
{
    return sameText(ExchangeFile::read(path).line(0), QString());
}
