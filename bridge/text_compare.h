#pragma once

#include <QString>

// Every comparison of two texts in the tool: the user's locale collation
// with default options.
int compareText(const QString& a, const QString& b);
bool sameText(const QString& a, const QString& b);
