#pragma once

#include <QString>

// The program a command names: an absolute path as given, a relative path with
// a slash against the tool's own folder, otherwise a file of that name beside
// the tool's own executable, then on PATH. The current directory is never
// searched. Returns an empty text when nothing executable is found.
QString findProgram(const QString& program);
