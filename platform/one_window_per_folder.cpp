#include "platform/one_window_per_folder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

const QString lockName = QStringLiteral(".tolvara-window.lock");

// A socket path short enough for the system's limit (108 bytes), the same
// for every start in the folder and different for every other folder.
QString socketPathFor(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    // The session's runtime folder is the user's alone; the socket itself is
    // made the user's alone too, for when there is none.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) {
        runtime = QDir::tempPath();
    }
    return runtime + QStringLiteral("/tolvara-") + QString::fromLatin1(digest);
}

} // namespace

// The lock's path is absolute: the runner changes the current directory
// while a script runs.
OneWindowPerFolder::OneWindowPerFolder(const QString& folder) :
    lock_(QDir(folder).absoluteFilePath(lockName)), socketPath_(socketPathFor(folder))
{
    if (!QFileInfo(folder).isDir()) {
        return;
    }
    // Held for as long as the window is open: never stale by age, only when
    // the process that holds it is gone.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        // A socket a crashed first start left behind is replaced: the lock
        // says it is dead.
        if (listener_.listen(socketPath_)) {
            connect(&listener_, &KnockListener::knocked, this, &OneWindowPerFolder::comeForwardRequested);
        }
        return;
    }
    first_ = lock_.error() != QLockFile::LockFailedError;
}

bool OneWindowPerFolder::askFirstToComeForward(std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    do {
        if (knockAt(socketPath_)) {
            return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}
