#pragma once

#include <QString>

// Whether the first line of an exchange file is the empty text (compared as
// every text is); raises PlatformError when the file has no first line.
bool firstLineIsEmpty(const QString& path);
