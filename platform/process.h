#pragma once

#include <QString>
#include <QStringList>

// Splits a command line into arguments the way Windows programs do: blanks
// separate, double quotes group (and are removed), two quotes inside a quoted
// run stand for one quote, a backslash run before a quote halves.
QStringList splitCommandLine(const QString& commandLine);

// The program a command names: an absolute path as given, a relative path with
// a slash against the tool's own folder, otherwise a file of that name beside
// the tool's own executable, then on PATH. The current directory is never
// searched. Returns an empty text when nothing executable is found.
QString findProgram(const QString& program);

// Starts the command line as a child process (stdin from /dev/null, the
// caller's stdout, stderr, environment and current directory, no other
// descriptors) and waits for it to end, however long it takes. Returns the
// exit status (128 + signal for a child killed by a signal). Raises
// PlatformError naming the command line when the process cannot be created.
int runProcessAndWait(const QString& commandLine);
