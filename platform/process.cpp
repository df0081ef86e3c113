#include "platform/process.h"

#include "platform/child_wait_scope.h"
#include "platform/platform_error.h"
#include "platform/program_lookup.h"
#include "platform/system_error_text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <memory>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using std::chrono::milliseconds;

[[noreturn]] void raiseStartFailure(const QString& commandLine, int error)
{
    throw PlatformError(QStringLiteral("プロセスを作成できません: %1（%2）").arg(commandLine, systemErrorText(error)));
}

[[noreturn]] void raiseOutlived(const QString& commandLine, milliseconds timeLimit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count();
    throw PlatformError(
        QStringLiteral("%1 が %2 秒以内に終わらなかったため、終了させました。").arg(commandLine).arg(seconds));
}

class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// glibc's own wrapper is not declared for C++ in every version.
int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool inApplicationThread()
{
    return QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Waits until the pidfd says the child has ended, at most until deadline.
// Returns false when the deadline passed first.
bool awaitExit(int pidfd, std::chrono::steady_clock::time_point deadline)
{
    const auto left = [deadline] {
        return std::max(milliseconds(0),
                        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()));
    };
    if (inApplicationThread()) {
        const std::shared_ptr<void> whileWaiting = enterChildWait();
        QEventLoop loop;
        QSocketNotifier notifier(pidfd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QTimer::singleShot(left(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Without an event loop, or after one that was asked to end early.
    pollfd ended{pidfd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&ended, 1, static_cast<int>(left().count()));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

int collectStatus(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// Ends the child's whole process group: politely, then for good.
void endProcessGroup(pid_t pid, int pidfd)
{
    constexpr milliseconds grace{2000};
    ::kill(-pid, SIGTERM);
    awaitExit(pidfd, std::chrono::steady_clock::now() + grace);
    // Until it is collected the leader's id cannot be reused, so this reaches
    // only what is left of its own group.
    ::kill(-pid, SIGKILL);
    collectStatus(pid);
    // SIGKILL takes effect asynchronously: wait, briefly, until nothing of the
    // group is left, so that it is ended when the caller says it is.
    for (int tries = 0; tries < 100 && ::kill(-pid, 0) == 0; ++tries) {
        ::usleep(10000);
    }
}

} // namespace

int runProcessAndWait(const QStringList& arguments, milliseconds timeLimit)
{
    return startProcess(arguments, timeLimit).wait();
}

namespace {

// An anonymous file for a child's standard error: it needs no reader while
// the child runs, and the child cannot block on it.
int openKeptErrorFile(const QString& commandLine)
{
    const int fd = ::memfd_create("tolvara-child-stderr", MFD_CLOEXEC);
    if (fd < 0) {
        raiseStartFailure(commandLine, errno);
    }
    return fd;
}

} // namespace

StartedProcess startProcess(const QStringList& arguments, milliseconds timeLimit, ChildErrorOutput errors)
{
    // Errors name the command as a person would type it.
    const QString commandLine = arguments.join(u' ');
    if (arguments.isEmpty()) {
        raiseStartFailure(commandLine, ENOENT);
    }
    const QString program = findProgram(arguments.first());
    if (program.isEmpty()) {
        raiseStartFailure(commandLine, ENOENT);
    }

    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) {
        encoded.push_back(argument.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const int errorFd = errors == ChildErrorOutput::Kept ? openKeptErrorFile(commandLine) : -1;
    SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errorFd >= 0) {
        posix_spawn_file_actions_adddup2(actions.get(), errorFd, STDERR_FILENO);
    }
    // Descriptors the tool (or Qt) opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    // A group of its own, so that a child that outlives its bound can be
    // ended together with everything it started.
    SpawnAttributes attributes;
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(attributes.get(), 0);

    const QByteArray path = program.toUtf8();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.data(), environ);
    if (error != 0) {
        if (errorFd >= 0) {
            ::close(errorFd);
        }
        raiseStartFailure(commandLine, error);
    }
    return StartedProcess(commandLine, pid, openPidfd(pid), errorFd, timeLimit);
}

StartedProcess::StartedProcess(QString commandLine, int pid, int pidfd, int errorFd, milliseconds timeLimit) :
    commandLine_(std::move(commandLine)), pid_(pid), pidfd_(pidfd), errorFd_(errorFd), timeLimit_(timeLimit),
    deadline_(std::chrono::steady_clock::now() + timeLimit)
{
}

StartedProcess::StartedProcess(StartedProcess&& other) noexcept :
    commandLine_(std::move(other.commandLine_)), pid_(std::exchange(other.pid_, 0)),
    pidfd_(std::exchange(other.pidfd_, -1)), errorFd_(std::exchange(other.errorFd_, -1)), timeLimit_(other.timeLimit_),
    deadline_(other.deadline_)
{
}

QByteArray StartedProcess::keptErrorOutput() const
{
    if (errorFd_ < 0 || pid_ > 0) {
        return {};
    }
    QByteArray bytes(keptErrorLimit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(errorFd_, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled),
                                    static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

StartedProcess::~StartedProcess()
{
    if (pid_ > 0) {
        if (pidfd_ >= 0) {
            endProcessGroup(pid_, pidfd_);
        } else {
            ::kill(-pid_, SIGKILL);
            collectStatus(pid_);
        }
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
    if (errorFd_ >= 0) {
        ::close(errorFd_);
    }
}

int StartedProcess::wait()
{
    const pid_t pid = std::exchange(pid_, 0);
    if (pid <= 0) {
        return -1;
    }
    if (pidfd_ < 0) {
        // No pidfd (an old kernel): wait the plain way, without a bound.
        return collectStatus(pid);
    }
    if (!awaitExit(pidfd_, deadline_)) {
        endProcessGroup(pid, pidfd_);
        raiseOutlived(commandLine_, timeLimit_);
    }
    return collectStatus(pid);
}
