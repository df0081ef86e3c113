/*
 * Forwards both functions to compareByLocale, so equality and ordering cannot disagree.
 */
#include "bridge/text_compare.h"

#include "platform/collation.h"

int compareText(const QString& a, const QString& b)
{
    return compareByLocale(a, b);
}

bool sameText(const QString& a, const QString& b)
{
    return compareByLocale(a, b) == 0;
}
