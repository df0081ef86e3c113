// The unit and window tests run sealed from the machine (tests/lib/sealed.sh):
// whatever a test starts, it reaches no NetworkManager, polkit or network of
// the machine's own.
#include "platform/process.h"

#include <QByteArray>
#include <QLocalSocket>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Seal, TheTestsRunSealed)
{
    EXPECT_EQ(qgetenv("TOLVARA_SEALED"), QByteArray("1")) << "run through tests/lib/sealed.sh (ctest does)";
}

TEST(Seal, NmcliRefusesEveryCall)
{
    // nmcli general just reports state, so a call that did get through would change nothing;
    // whatever nonzero code comes back passes.
    EXPECT_NE(runProcessAndWait({QStringLiteral("nmcli"), QStringLiteral("general")}, defaultProcessTimeLimit), 0);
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
