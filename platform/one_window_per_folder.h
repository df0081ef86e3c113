#pragma once

#include "platform/knock_socket.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

// Keeps one window per start folder. The first start holds a lock file in
// the folder and listens on a local socket named after it (in the user's
// runtime folder, open to the user alone); a later start finds the lock held
// and asks the first, over that socket, to come forward. A lock whose holder
// died (a crash, SIGKILL) is taken over by the next start.
class OneWindowPerFolder : public QObject {
    Q_OBJECT

public:
    // folder: an existing directory the user may write to. Without one (or
    // when the lock cannot be written at all) this start counts as the first.
    explicit OneWindowPerFolder(const QString& folder);

    // True when no other start holds the folder.
    bool isFirst() const { return first_; }

    // For a later start: asks the first to come forward, trying for at most
    // timeout while the first may still be starting. False when it could not
    // be reached.
    bool askFirstToComeForward(std::chrono::milliseconds timeout) const;

signals:
    // A later start in the same folder asked for the window.
    void comeForwardRequested();

private:
    QLockFile lock_;
    KnockListener listener_;
    QString socketPath_;
    bool first_ = true;
};
