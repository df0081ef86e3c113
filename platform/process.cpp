#include "platform/process.h"

#include "platform/platform_error.h"

#include <QByteArray>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype length = commandLine.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = commandLine.at(i);
        if (c == u'\\') {
            qsizetype slashes = 0;
            while (i < length && commandLine.at(i) == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < length && commandLine.at(i) == u'"') {
                current.append(QString(slashes / 2, u'\\'));
                if (slashes % 2 == 1) {
                    current.append(u'"');
                } else {
                    inQuotes = !inQuotes;
                }
            } else {
                current.append(QString(slashes, u'\\'));
                --i;
            }
            inArgument = true;
        } else if (c == u'"') {
            if (inQuotes && i + 1 < length && commandLine.at(i + 1) == u'"') {
                current.append(u'"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            inArgument = true;
        } else if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

namespace {

QString ownExecutableDirectory()
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findProgram(const QString& program)
{
    if (program.isEmpty()) {
        return {};
    }
    if (program.startsWith(u'/')) {
        return isExecutableFile(program) ? program : QString();
    }
    const QString besideTool = ownExecutableDirectory() + u'/' + program;
    if (isExecutableFile(besideTool)) {
        return besideTool;
    }
    if (program.contains(u'/')) {
        return {};
    }
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& directory : path.split(u':')) {
        // An empty or relative PATH entry would search the current directory.
        if (!directory.startsWith(u'/')) {
            continue;
        }
        const QString candidate = directory + u'/' + program;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

namespace {

[[noreturn]] void raiseStartFailure(const QString& commandLine, int error)
{
    throw PlatformError(QStringLiteral("プロセスを作成できません: %1 (%2)")
                            .arg(commandLine, QString::fromLocal8Bit(std::strerror(error))));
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

int waitForChild(pid_t pid)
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

} // namespace

int runProcessAndWait(const QString& commandLine)
{
    const QStringList arguments = splitCommandLine(commandLine);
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

    SpawnFileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Descriptors the tool (or Qt) opened without close-on-exec stay ours.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    const QByteArray path = program.toUtf8();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.constData(), actions.get(), nullptr, argv.data(), environ);
    if (error != 0) {
        raiseStartFailure(commandLine, error);
    }
    return waitForChild(pid);
}
