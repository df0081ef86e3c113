// The unit and window tests run sealed from the machine (tests/lib/sealed.sh):
// whatever a test starts, it reaches no NetworkManager, polkit or network of
// the machine's own.
#include <QByteArray>
#include <QLocalSocket>
#include <QProcess>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <unistd.h>

// What the seal does, seen from inside: the checks below fail where a test
// is run without it (as root: the machine's devices, bus and processes are
// there; as another user: the bus is where the machine has it, the real
// nmcli first on PATH).
TEST(Seal, WhatATestStartsEndsWithIt)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a process namespace of the tests' own needs root, as in CI";
    }
    // The seal's shell is the first process of a namespace of its own, and
    // the test its child: what the test starts ends with it.
    EXPECT_EQ(::getppid(), 1);
    // The namespace's own /proc: nothing of the machine's is listed in it.
    QProcess list;
    list.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ls -d /proc/[0-9]* | wc -l")});
    ASSERT_TRUE(list.waitForFinished(10000));
    EXPECT_LT(list.readAllStandardOutput().trimmed().toInt(), 10);
}

// The nmcli found first is the seal's, which refuses and says why: a test
// that reaches for NetworkManager learns it, also on a machine where the
// real nmcli would have answered.
TEST(Seal, NmcliRefusesEveryCall)
{
    QProcess nmcli;
    nmcli.start(QStringLiteral("nmcli"), {QStringLiteral("general")});
    ASSERT_TRUE(nmcli.waitForFinished(10000));
    EXPECT_NE(nmcli.exitCode(), 0);
    EXPECT_TRUE(nmcli.readAllStandardError().contains("nmcli is sealed off in this test"));
}

TEST(Seal, TheSystemBusIsNotReached)
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // An assertion, since cutting off the prefix below makes sense only for an address that has
    // it.
    ASSERT_TRUE(address.startsWith("unix:path=")) << address.toStdString();
    QLocalSocket named;
    // sizeof counts the closing zero of the literal: 11 - 1 = 10, so mid(10) leaves the bare
    // socket path.
    named.connectToServer(QString::fromUtf8(address.mid(int(sizeof "unix:path=") - 1)));
    EXPECT_FALSE(named.waitForConnected(1000));
    if (::geteuid() != 0) {
        // The skip ends the test here; the check of the named address above has already counted.
        GTEST_SKIP() << "the bus's own socket is sealed off only where the tests run as root, as in CI";
    }
    QLocalSocket usual;
    usual.connectToServer(QStringLiteral("/run/dbus/system_bus_socket"));
    EXPECT_FALSE(usual.waitForConnected(1000));
}

TEST(Seal, NoNetworkDeviceOfTheMachineIsThere)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a network namespace of the tests' own needs root, as in CI";
    }
    for (const QNetworkInterface& device : QNetworkInterface::allInterfaces()) {
        EXPECT_EQ(device.name(), QStringLiteral("lo"));
        // A fresh network namespace holds a loopback device that stays down until something brings
        // it up.
        EXPECT_FALSE(device.flags().testFlag(QNetworkInterface::IsUp)) << device.name().toStdString();
    }
}
