#pragma once

#include <QFont>
#include <QStringList>

// The tool's font, Meiryo, falling back to a Japanese font the system has,
// at the given character height in pixels.
QFont applicationFont(int pixelSize);
