#pragma once

#include <QObject>

class QSocketNotifier;

// Tells when the kernel's IPv4 addresses or routes change (an address or a
// default route from a DHCP lease, say), so that a wait for them can look
// again at once instead of at its next tick. Needs no privilege; where the
// kernel cannot be asked, it simply never tells.
class AddressChangeWatch : public QObject {
    Q_OBJECT

public:
    explicit AddressChangeWatch(QObject* parent = nullptr);
    ~AddressChangeWatch() override;
    AddressChangeWatch(const AddressChangeWatch&) = delete;
    AddressChangeWatch& operator=(const AddressChangeWatch&) = delete;

signals:
    void changed();

private:
    void drain();

    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
