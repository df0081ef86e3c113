// within SECONDS PROGRAM [ARG...]
//
// Runs PROGRAM in this very process, ended by the kernel's alarm signal if
// it is still running after SECONDS. The scripts bound every command they
// run this way: nothing stands between them and the command (no process is
// forked to keep time), so a bound costs one small exec instead of a
// supervising program.
//
// The alarm survives exec, and SIGALRM ends a process that does not handle
// it; so this bounds programs that set no alarm of their own and start no
// children that could outlive them, such as nmcli and ip.
//
// Exit status: PROGRAM's own; 128 + SIGALRM (142 from the shell) when the
// bound ended it; 125 for a malformed bound, 126 for a program that could not
// be run, 127 for one that was not found.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int exitBadUsage = 125;
constexpr int exitCannotRun = 126;
constexpr int exitNotFound = 127;
// A day: anything longer is a mistake rather than a bound.
constexpr unsigned maximumSeconds = 86400;

// One to five decimal digits, from 1 to maximumSeconds; 0 otherwise.
unsigned parseSeconds(std::string_view text)
{
    if (text.empty() || text.size() > 5) {
        return 0;
    }
    unsigned seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        seconds = seconds * 10 + static_cast<unsigned>(c - '0');
    }
    return seconds <= maximumSeconds ? seconds : 0;
}

// The caller may have ignored or blocked SIGALRM, and both would survive the
// exec and switch the bound off.
bool armAlarm(unsigned seconds)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    if (sigaction(SIGALRM, &action, nullptr) != 0 || sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr) != 0) {
        return false;
    }
    alarm(seconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned seconds = argc >= 3 ? parseSeconds(argv[1]) : 0;
    if (seconds == 0) {
        std::fputs("usage: within SECONDS PROGRAM [ARG...] (SECONDS from 1 to 86400)\n", stderr);
        return exitBadUsage;
    }
    if (!armAlarm(seconds)) {
        std::fprintf(stderr, "within: cannot set the alarm: %s\n", std::strerror(errno));
        return exitBadUsage;
    }
    execvp(argv[2], argv + 2);
    const int error = errno;
    std::fprintf(stderr, "within: %s: %s\n", argv[2], std::strerror(error));
    return error == ENOENT ? exitNotFound : exitCannotRun;
}
