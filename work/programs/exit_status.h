// The exit statuses of the reader and the writer, nmcli's own for the same
// failure, and that of a command its bound ended; work/exit_statuses.sh holds the same
// table for the scripts (tests/exit_status_test.cpp checks that both agree).
#pragma once

#include <csignal>

namespace nm {

enum class Failure : int {
    Other = 1, // FAILED: an answer that could not be read, a change refused or dropped, and the like
    Usage = 2, // USAGE
    ActivationTimedOut = 3, // ACTIVATION_TIMED_OUT
    ActivationFailed = 4, // ACTIVATION_FAILED
    NotRunning = 8, // NOT_RUNNING
    NotFound = 10, // NOT_FOUND
    TimedOut = 128 + SIGALRM, // TIMED_OUT: what within's alarm leaves
};

} // namespace nm
