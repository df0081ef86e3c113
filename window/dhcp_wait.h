#pragma once

#include "platform/address_change_watch.h"

#include <QElapsedTimer>
#include <QProgressDialog>

#include <chrono>

// The bounded wait for a DHCP lease: a modal progress dialog with a cancel
// button that keeps the window painting, a total time limit and a pause
// between polls that ends early when the kernel's addresses or routes change
// (the lease arriving), so that the view follows at once while polls stay
// rare.
class DhcpWait {
public:
    DhcpWait(QWidget* owner, std::chrono::milliseconds total, std::chrono::milliseconds pause);
    ~DhcpWait();
    DhcpWait(const DhcpWait&) = delete;
    DhcpWait& operator=(const DhcpWait&) = delete;

    // False once the person cancelled or the time is up.
    bool canContinue() const;
    bool wasCancelled() const;
    // Waits one pause (less when cancelled or when addresses change), keeping
    // the window painting.
    void pause();

private:
    QProgressDialog dialog_;
    QElapsedTimer elapsed_;
    AddressChangeWatch addressChanges_;
    // A change may come while a poll runs, between two pauses.
    bool changedSinceLastPause_ = false;
    std::chrono::milliseconds total_;
    std::chrono::milliseconds pause_;
};
