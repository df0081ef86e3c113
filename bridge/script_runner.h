#pragma once

#include <QString>

// Runs one adapter script to its end: changes into work/ (a missing work/ is
// not an error), writes a fresh "true" to data/executeFlag.dat, starts the
// command line and waits, then changes back. The directory is restored on
// every path; a flag that cannot be written or a process that cannot be
// created raises PlatformError after that.
void runAdapterScript(const QString& commandLine);
