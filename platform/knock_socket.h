#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// A local stream socket in the file system whose only message is the
// connection itself: the listener closes each connection at once and tells
// that someone knocked. Made on the system's sockets and QtCore alone: on
// Debian 13 QtNetwork's local server brings the whole network stack with it
// (libproxy, curl, GnuTLS, Kerberos: about forty libraries), a fifth of a
// start's time and of its memory.
class KnockListener : public QObject {
    Q_OBJECT

public:
    explicit KnockListener(QObject* parent = nullptr);
    ~KnockListener() override;
    KnockListener(const KnockListener&) = delete;
    KnockListener& operator=(const KnockListener&) = delete;

    // Listens at path, a socket this user alone may connect to, in place of
    // any socket left there. False when it cannot (the folder is missing or
    // not writable, the path is too long for a socket). The socket file is
    // removed again when the listener ends.
    bool listen(const QString& path);

signals:
    void knocked();

private:
    void acceptWaiting();

    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray path_;
};

// Connects to the listener at path and leaves at once. False when nobody
// listens there, or its queue is full; it never waits.
bool knockAt(const QString& path);
