#include "platform/collation.h"

#include <QCollator>
#include <QLocale>

int compareByLocale(const QString& a, const QString& b)
{
    // Built once: the locale does not change while the tool runs.
    static const QCollator collator{QLocale::system()};
    return collator.compare(a, b);
}
