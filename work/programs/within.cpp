// within SECONDS PROGRAM [ARG...]
//
// Runs PROGRAM in this very process, ended by the kernel's alarm signal if
// it is still running after SECONDS (whole seconds, or with up to three
// decimals: 0.5, 1.25). The scripts bound every command they
// run this way: nothing stands between them and the command (no process is
// forked to keep time), so a bound costs one small exec instead of a
// supervising program.
//
// The real-time interval timer survives exec, and SIGALRM ends a process
// that does not handle it; so this bounds programs that set no alarm of their own and start no
// children that could outlive them, such as nmcli and ip.
//
// Exit status: PROGRAM's own; 128 + SIGALRM (142 from the shell) when the
// bound ended it; 125 for a malformed bound, 126 for a program that could not
// be run, 127 for one that was not found.
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/time.h>
#include <unistd.h>

#include "seconds.h"

namespace {

constexpr int exitBadUsage = 125;
constexpr int exitCannotRun = 126;
constexpr int exitNotFound = 127;
// The caller may have ignored or blocked SIGALRM, and both would survive the
// exec and switch the bound off.
bool armAlarm(unsigned long milliseconds)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    if (sigaction(SIGALRM, &action, nullptr) != 0 || sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr) != 0) {
        return false;
    }
    struct itimerval timer = {};
    timer.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return setitimer(ITIMER_REAL, &timer, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto bound = argc >= 3 ? parseMilliseconds(argv[1]) : std::nullopt;
    const unsigned long milliseconds = bound.value_or(0);
    if (milliseconds == 0) {
        std::fputs("usage: within SECONDS PROGRAM [ARG...] (SECONDS from 0.001 to 86400)\n", stderr);
        return exitBadUsage;
    }
    if (!armAlarm(milliseconds)) {
        std::fprintf(stderr, "within: cannot set the alarm: %s\n", std::strerror(errno));
        return exitBadUsage;
    }
    execvp(argv[2], argv + 2);
    const int error = errno;
    std::fprintf(stderr, "within: %s: %s\n", argv[2], std::strerror(error));
    return error == ENOENT ? exitNotFound : exitCannotRun;
}
