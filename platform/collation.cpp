#include "platform/collation.h"

#include <QCollator>
#include <QLocale>

int compareByLocale(const QString& a, const QString& b)
{
    // Built once: the locale does not change while the tool runs.
    static const QCollator collator{QLocale::system()};
    const int order = collator.compare(a, b);
    // A locale's collation may find texts of another width, kana or case
    // equal ("ｔｒｕｅ" and "true" in Japanese); they still differ, in the
    // locale's order first and then code unit by code unit.
    return order != 0 ? order : QString::compare(a, b, Qt::CaseSensitive);
}
