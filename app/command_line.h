#pragma once

#include <optional>

// Answers the command line before anything else runs: --help (-h) and
// --version (-v) print on standard output and end the tool; an argument it
// does not know is named on standard error as ignored, and the tool starts.
// Returns the exit status when the command line has been answered and the
// tool is not to start; nothing when the tool starts. Qt's own options
// (-platform NAME, -style NAME, ...) are left for QApplication.
std::optional<int> answerCommandLine(int argc, char* argv[], const char* version);
