#pragma once

#include <QString>

// Compares two texts by the collation of the user's locale with default
// options: negative, zero or positive as a sorts before, with or after b.
int compareByLocale(const QString& a, const QString& b);
