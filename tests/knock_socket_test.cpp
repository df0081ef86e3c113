/*
 * Exercises KnockListener and knockAt over real Unix sockets, in a temporary folder made anew for
 * each test. Listener and knocker share one thread, so a knock is counted once processEventsUntil
 * runs the event loop and the knocked signal reaches the test's lambda. The tests cover delivery,
 * the rights and lifetime of the socket file, a dead socket left at the path, and paths where
 * listening must fail.
 */
#include "platform/knock_socket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The listener's notifier needs an event loop; the other unit tests need none.
void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "tolvara_unit_tests";
    static char* argv[] = {name, nullptr};
    // Built on the first call and kept to the end of the program; if an application exists
    // already, the pointer stays null and that one serves.
    static const std::unique_ptr<QCoreApplication> application =
        QCoreApplication::instance() != nullptr ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
}

// Events until count reaches wanted, for at most two seconds.
void processEventsUntil(const int& count, int wanted)
{
    // count is a reference because the signal handler raises it during processEvents. A timeout is
    // not reported, so the caller has to check the count afterwards.
    const QDeadlineTimer deadline(2000);
    while (count < wanted && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A socket file with nobody listening on it, as a listener killed with
// SIGKILL leaves behind.
void leaveDeadSocket(const QString& path)
{
    // bind creates the file, and closing the descriptor does not remove it. The zeroed address
    // ends the name, which must be shorter than sun_path.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
}

class KnockSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
    }

    QString socketPath() const { return folder.filePath(QStringLiteral("tolvara-socket")); }

    QTemporaryDir folder;
};

TEST_F(KnockSocketTest, EveryKnockIsTold)
{
    KnockListener listener;
    int knocks = 0;
    QObject::connect(&listener, &KnockListener::knocked, [&knocks] { ++knocks; });
    ASSERT_TRUE(listener.listen(socketPath()));
    // Both knocks succeed before any event is processed, so the listener finds two waiting and
    // must tell each one.
    EXPECT_TRUE(knockAt(socketPath()));
    EXPECT_TRUE(knockAt(socketPath()));
    processEventsUntil(knocks, 2);
    EXPECT_EQ(knocks, 2);
}

TEST_F(KnockSocketTest, ASocketOnlyThisUserCanReachAndNothingElseLeftInItsFolder)
{
    KnockListener listener;
    ASSERT_TRUE(listener.listen(socketPath()));
    // lstat looks at the path itself, so a link to a socket would not pass. The mask 07777 also
    // covers the set-id and sticky bits.
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // Sockets are listed only with QDir::System.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("tolvara-socket")});
}

TEST_F(KnockSocketTest, TheSocketFileGoesWithTheListener)
{
    {
        KnockListener listener;
        ASSERT_TRUE(listener.listen(socketPath()));
    }
    // Leaving the block destroyed the listener, which must take its file along.
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    EXPECT_FALSE(knockAt(socketPath()));
}

TEST_F(KnockSocketTest, NobodyListeningIsNotReached)
{
    // First there is no file at all, then one that refuses the connection; both must give false.
    EXPECT_FALSE(knockAt(socketPath()));
    leaveDeadSocket(socketPath());
    EXPECT_FALSE(knockAt(socketPath()));
}

TEST_F(KnockSocketTest, ADeadListenersSocketIsReplaced)
{
    // bind fails on a path that exists, so listen has to get the dead file out of the way first.
    leaveDeadSocket(socketPath());
    KnockListener listener;
    int knocks = 0;
    QObject::connect(&listener, &KnockListener::knocked, [&knocks] { ++knocks; });
    ASSERT_TRUE(listener.listen(socketPath()));
    EXPECT_TRUE(knockAt(socketPath()));
    processEventsUntil(knocks, 1);
    EXPECT_EQ(knocks, 1);
}

TEST_F(KnockSocketTest, APlaceNoSocketCanBeIsRefused)
{
    // On Linux sun_path holds 108 bytes, so a name of 120 is too long in whatever folder.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a missing folder", folder.filePath(QStringLiteral("missing/tolvara-socket"))},
        {"a path longer than a socket's", folder.filePath(QString(120, u'x'))},
        {"an empty path", QString()},
    };
    for (const auto& place : cases) {
        SCOPED_TRACE(place.what);
        KnockListener listener;
        EXPECT_FALSE(listener.listen(place.path));
        EXPECT_FALSE(knockAt(place.path));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

} // namespace
