/*
 * Carries a bare signal between processes over a Unix stream socket. listen() binds through
 * bindPrivately and has a notifier watch the descriptor; knockAt() connects and closes, and
 * acceptWaiting() turns each queued connection into one knocked(). socket_ stays -1 until the
 * socket is bound and listening, so a failed listen() can be repeated and the destructor unlinks
 * only a path this object took.
 */
#include "platform/knock_socket.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::optional<sockaddr_un> socketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than sun_path, so that the zeroed structure keeps a
    // terminating NUL: an array of 108 bytes takes a path of at most 107.
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

bool bindAt(int socket, const QByteArray& path)
{
    const std::optional<sockaddr_un> address = socketAddress(path);
    return address && ::bind(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
}

// Binds socket at path so that no other user can connect to it for a
// moment either: bound and made the user's alone inside a folder of its
// own, then renamed into place, over what a dead listener left there.
bool bindPrivately(int socket, const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    // The folder lies beside the target because rename works only within one file system. mkdtemp
    // opens it to the user alone and replaces the six X in this buffer.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.tolvara-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return false;
    }
    const QByteArray inside = folder + "/socket";
    const bool bound = bindAt(socket, inside) && ::chmod(inside.constData(), S_IRUSR | S_IWUSR) == 0 &&
        ::rename(inside.constData(), target.constData()) == 0;
    ::unlink(inside.constData());
    ::rmdir(folder.constData());
    // After success the rename has already taken the socket out of the folder; the unlink matters
    // after a failure, when rmdir needs the folder empty.
    return bound;
}

} // namespace

KnockListener::KnockListener(QObject* parent) : QObject(parent) { }

KnockListener::~KnockListener()
{
    delete notifier_;
    if (socket_ >= 0) {
        ::close(socket_);
        ::unlink(path_.constData());
    }
}

bool KnockListener::listen(const QString& path)
{
    if (socket_ >= 0) {
        return false;
    }
    const QByteArray target = QFile::encodeName(path);
    if (!socketAddress(target)) {
        return false;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return false;
    }
    if (!bindPrivately(socket, path) || ::listen(socket, SOMAXCONN) != 0) {
        ::close(socket);
        return false;
    }
    socket_ = socket;
    path_ = target;
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &KnockListener::acceptWaiting);
    return true;
}

void KnockListener::acceptWaiting()
{
    int connection = -1;
    // Empties the queue until accept4 fails; the loop can end without blocking because the
    // listening socket is non-blocking.
    while ((connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        ::close(connection);
        emit knocked();
    }
}

bool knockAt(const QString& path)
{
    const std::optional<sockaddr_un> address = socketAddress(QFile::encodeName(path));
    if (!address) {
        return false;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return false;
    }
    const bool reached = ::connect(socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::close(socket);
    return reached;
}
