/*
 * Subscribes a non-blocking rtnetlink socket to IPv4 address and route notices and turns each
 * burst of them into one changed() signal. When the subscription fails, socket_ stays or returns
 * to -1 and notifier_ stays null, which the destructor relies on.
 */
#include "platform/address_change_watch.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

AddressChangeWatch::AddressChangeWatch(QObject* parent) : QObject(parent)
{
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (socket_ < 0) {
        return;
    }
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &AddressChangeWatch::drain);
}

AddressChangeWatch::~AddressChangeWatch()
{
    // Deleted before the descriptor is closed, so that the notifier never watches a closed or
    // reused number.
    delete notifier_;
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

void AddressChangeWatch::drain()
{
    // What changed does not matter, only that something did.
    char buffer[8192];
    while (::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) { }
    emit changed();
}
