#pragma once

#include <QString>

// The process's current directory, as an absolute path.
QString currentDirectory();

// Makes path the current directory; false (and nothing changed) when it cannot.
bool setCurrentDirectory(const QString& path);

// True when a file or directory exists at path (relative to the current directory).
bool pathExists(const QString& path);

// Creates the last level of path only; false when it cannot (parent missing,
// no permission, already there).
bool createDirectory(const QString& path);
