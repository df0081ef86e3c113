#pragma once

#include <QString>

// Compares two texts by the collation of the user's locale with default
// options: negative, zero or positive as a sorts before, with or after b.
// Texts that the locale finds equal but that differ (in width, kana or case)
// are told apart by their code units, so only identical texts compare equal.
int compareByLocale(const QString& a, const QString& b);
