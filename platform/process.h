#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// How long runProcessAndWait lets a child run unless told otherwise: longer
// than any password prompt a child may be waiting for.
inline constexpr std::chrono::milliseconds defaultProcessTimeLimit = std::chrono::minutes(5);

// Starts the command line as a child process in a process group of its own
// (stdin from /dev/null, the caller's stdout, stderr, environment and current
// directory, no other descriptors) and waits for it to end. Returns the exit
// status (128 + signal for a child killed by a signal).
//
// The first argument names the program as findProgram (program_lookup.h)
// finds it. While it waits, a running Qt application keeps painting and
// answering the window system (the wait runs its event loop), inside the
// ChildWaitScope in place (child_wait_scope.h).
//
// A child still running after timeLimit is ended with its whole process group
// (SIGTERM, then SIGKILL) and PlatformError is raised naming the command
// line. PlatformError naming the command line is raised as well when the
// process cannot be created.
int runProcessAndWait(const QStringList& arguments, std::chrono::milliseconds timeLimit = defaultProcessTimeLimit);

// What becomes of a child's standard error: the tool's own, or kept for the
// caller to read once the child has ended (its first keptErrorLimit bytes).
enum class ChildErrorOutput { Inherited, Kept };
inline constexpr qsizetype keptErrorLimit = 8192;

// A child that startProcess started and nobody has waited for yet. wait()
// is the rest of runProcessAndWait: it waits (the bound counted from the
// start), ends a child that outlives it and raises as runProcessAndWait
// does, and returns the exit status. A child dropped without a wait (the
// caller raised meanwhile) is ended with its whole process group, so that
// nothing the tool started outlives the reason it was started for.
class StartedProcess {
public:
    StartedProcess(StartedProcess&& other) noexcept;
    StartedProcess& operator=(StartedProcess&&) = delete;
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    ~StartedProcess();

    int wait();

    // What the child wrote on standard error, when it was kept: at most
    // keptErrorLimit bytes, empty otherwise or before it has ended.
    QByteArray keptErrorOutput() const;

private:
    friend StartedProcess startProcess(const QStringList& arguments, std::chrono::milliseconds timeLimit,
                                       ChildErrorOutput errors);
    StartedProcess(QString commandLine, int pid, int pidfd, int errorFd, std::chrono::milliseconds timeLimit);

    QString commandLine_;
    int pid_;
    int pidfd_;
    int errorFd_;
    std::chrono::milliseconds timeLimit_;
    std::chrono::steady_clock::time_point deadline_;
};

// Starts a child as runProcessAndWait does, for the caller to wait for
// later: the window builds itself while the adapter list is being made.
// Raises PlatformError naming the command line when it cannot be created.
StartedProcess startProcess(const QStringList& arguments, std::chrono::milliseconds timeLimit = defaultProcessTimeLimit,
                            ChildErrorOutput errors = ChildErrorOutput::Inherited);
