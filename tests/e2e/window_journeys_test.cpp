// Journeys through the real window with the real adapter scripts, against the
// sandbox network's NetworkManager and DHCP server. Runs inside the sandbox's
// host namespace as one of its desktop users (see
// tests/e2e/as_desktop_user_test.sh): RefusedUser* as the user polkit refuses,
// the rest as the user it allows. Message boxes are recorded.
#include "window/Unit1.h"
#include "e2e/sandbox_queries.h"
#include "form_readers.h"
#include "log_recorder.h"
#include "message_box_recorder.h"
#include "temporary_work_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include <signal.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class WindowJourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(::geteuid(), 0u) << "the journeys run as a desktop user, not as root";
        const QString scripts = QString::fromLocal8Bit(qgetenv("TOLVARA_SCRIPTS"));
        ASSERT_FALSE(scripts.isEmpty()) << "TOLVARA_SCRIPTS names the folder of the real scripts";
        folder_.makeDirectory("work");
        for (const QString& name : QDir(scripts).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(scripts + '/' + name, folder_.path("work/" + name)));
        }
        form_ = std::make_unique<TForm1>();
    }

    // The window goes before its start folder does.
    void TearDown() override { form_.reset(); }

    // Chooses the adapter whose list entry starts with device.
    void choose(const QString& device)
    {
        ASSERT_TRUE(chooseAdapterByDevice(*form_, device)) << "no adapter " << device.toStdString();
    }

    QString lastBox() { return boxes_.empty() ? QString() : boxes_.back().text; }

    QString octets() const { return shownAddress(*form_); }

    // Runs action with NetworkManager silent from the call that matches
    // pattern ("nm_write ARGUMENTS", "nm_read ARGUMENTS"): the stand-in
    // beside the test takes the reader's and the writer's places in work/
    // for the scripts the window runs meanwhile.
    template <typename Action>
    void withNetworkManagerSilentFrom(const QByteArray& pattern, Action action)
    {
        folder_.makeDirectory("stall");
        folder_.writeBytes("stall/stall-at", pattern + '\n');
        qputenv("TOLVARA_STALL_DIR", folder_.path("stall").toLocal8Bit());
        withStandInsInWork("stall", "stalling_stand_in", {"nm_read", "nm_write"}, action);
        qunsetenv("TOLVARA_STALL_DIR");
        QFile::remove(folder_.path("stall/stalled"));
    }

    // Runs action with a polkit agent there for each change (the stand-in
    // writer beside the test starts one for the process that asks, which
    // answers as answer says: right, wrong or cancel). Returns the agent's
    // log: "SECONDS EVENT" lines.
    template <typename Action>
    QStringList withPromptAnswered(const QByteArray& answer, Action action)
    {
        folder_.makeDirectory("prompt");
        QFile::remove(folder_.path("prompt/prompts.log"));
        const QString agent = folder_.path("prompt/prompt_agent.py");
        QFile::remove(agent);
        EXPECT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/prompt_agent.py", agent));
        qputenv("TOLVARA_PROMPT_ANSWER", answer);
        qputenv("TOLVARA_PROMPT_DIR", folder_.path("prompt").toLocal8Bit());
        withStandInsInWork("prompt", "prompting_writer", {"nm_write"}, action);
        expectPromptAgentsEnded();
        qunsetenv("TOLVARA_PROMPT_DIR");
        qunsetenv("TOLVARA_PROMPT_ANSWER");
        const std::optional<QByteArray> log = folder_.readBytes("prompt/prompts.log");
        return QString::fromUtf8(log.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
    }

    MessageBoxRecorder recorder_;
    std::vector<MessageBoxRequest>& boxes_ = recorder_.boxes;
    std::unique_ptr<TForm1> form_;

private:
    // Each agent the stand-in started ends with the change it answered:
    // while it runs, prompts.log.running.PID names its pid and that of
    // pkttyagent. One still there a few seconds after the change fails the
    // test, and is ended by those pids.
    void expectPromptAgentsEnded()
    {
        const QDir prompt(folder_.path("prompt"));
        const QStringList pattern{QStringLiteral("prompts.log.running.*")};
        QElapsedTimer waited;
        waited.start();
        while (!prompt.entryList(pattern, QDir::Files).isEmpty() && waited.elapsed() < 5000) {
            usleep(50 * 1000);
        }
        const QStringList running = prompt.entryList(pattern, QDir::Files);
        for (const QString& name : running) {
            const QByteArray pids = folder_.readBytes("prompt/" + name).value_or(QByteArray()).trimmed();
            for (const QByteArray& pid : pids.split(' ')) {
                bool number = false;
                const pid_t value = pid.toInt(&number);
                if (number && value > 1) {
                    kill(value, SIGKILL);
                }
            }
            QFile::remove(prompt.filePath(name));
        }
        EXPECT_TRUE(running.isEmpty()) << "polkit agents still running after their change: "
                                       << running.join(u' ').toStdString();
    }

    // Runs action with the stand-in beside the test in place of each of
    // programs in work/ for the scripts the window runs meanwhile, the
    // real programs moved to the folder dir; puts them back afterwards.
    template <typename Action>
    void withStandInsInWork(const QString& dir, const QString& standIn, const QStringList& programs, Action action)
    {
        folder_.makeDirectory(dir);
        for (const QString& program : programs) {
            const QString inWork = folder_.path("work/" + program);
            const QString real = folder_.path(dir + u'/' + program);
            QFile::remove(real);
            ASSERT_TRUE(QFile::rename(inWork, real));
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u'/' + standIn, inWork));
        }
        action();
        for (const QString& program : programs) {
            const QString inWork = folder_.path("work/" + program);
            QFile::remove(inWork);
            ASSERT_TRUE(QFile::rename(folder_.path(dir + u'/' + program), inWork));
        }
    }

    // The current directory while the test runs.
    TemporaryWorkFolder folder_;
};

} // namespace

TEST_F(WindowJourneyTest, DhcpToStaticAndBackToDhcp)
{
    choose("lan0");
    ASSERT_TRUE(boxes_.empty()) << lastBox().toStdString();
    const QString leased = kernelAddress("lan0");
    EXPECT_EQ(octets() + "/24", leased);
    EXPECT_FALSE(form_->Button2->isEnabled());
    ASSERT_TRUE(form_->Button1->isEnabled());
    EXPECT_TRUE(form_->ComboBox5->isEnabled());
    EXPECT_FALSE(form_->ComboBox4->isEnabled());

    form_->ComboBox5->setCurrentIndex(40);
    form_->Button1->click();
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(kernelAddress("lan0"), "192.0.2.40/24");
    EXPECT_EQ(profileField("lan0", "ipv4.method"), "manual");
    EXPECT_EQ(profileField("lan0", "ipv4.gateway"), "192.0.2.1");
    EXPECT_EQ(octets(), "192.0.2.40");
    EXPECT_TRUE(form_->Button2->isEnabled());

    // Pauses far longer than a lease takes here: the wait must follow the
    // lease as it lands in the kernel, not wait out a pause.
    form_->setDhcpWaitLimits(30s, 10s);
    QElapsedTimer clock;
    clock.start();
    form_->Button2->click();
    EXPECT_LT(clock.elapsed(), 8000) << "the view waited for the clock, not for the lease";
    EXPECT_EQ(lastBox(), QStringLiteral("IPアドレスを自動取得に切り換えました。"));
    EXPECT_EQ(profileField("lan0", "ipv4.method"), "auto");
    const QString back = kernelAddress("lan0");
    EXPECT_TRUE(back.startsWith("192.0.2.")) << back.toStdString();
    EXPECT_EQ(octets() + "/24", back);
    EXPECT_FALSE(form_->Button2->isEnabled());
}

TEST_F(WindowJourneyTest, StaticToAnotherStaticAddress)
{
    choose("lan1");
    ASSERT_TRUE(form_->Button1->isEnabled());
    EXPECT_TRUE(form_->Button2->isEnabled());
    form_->ComboBox5->setCurrentIndex(50);
    form_->Button1->click();
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(kernelAddress("lan1"), "198.51.100.50/24");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), "198.51.100.50/24");
    EXPECT_EQ(profileField("lan1", "ipv4.dns"), "198.51.100.1");
}

TEST_F(WindowJourneyTest, AnAddressAnotherHostHoldsIsRefusedAndTheOldOneStays)
{
    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    // The peer host on lan1's link holds it.
    const QString peer = QString::fromLocal8Bit(qgetenv("SANDBOX_PEER_ADDRESS"));
    ASSERT_TRUE(peer.startsWith("198.51.100.")) << peer.toStdString();
    form_->ComboBox5->setCurrentIndex(peer.section('.', 3).toInt());
    const LogRecorder log;
    form_->Button1->click();
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更できませんでした。"));
    // The log says why, naming the address and its holder.
    EXPECT_EQ(LogRecorder::texts("tolvara.script").value(0).section(" (", 0, 0),
              QStringLiteral("enableStatic.vbs: %1 is held by another host on lan1").arg(peer));
    EXPECT_EQ(boxes_.back().style, 0x1010u);
    EXPECT_EQ(kernelAddress("lan1"), before);
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
    EXPECT_EQ(octets(), shown);
}

TEST_F(WindowJourneyTest, DhcpWithoutAServerPutsTheStaticConfigurationBack)
{
    choose("lan1");
    ASSERT_TRUE(form_->Button2->isEnabled());
    const QString before = kernelAddress("lan1");
    const QString gateway = profileField("lan1", "ipv4.gateway");
    const QString dns = profileField("lan1", "ipv4.dns");
    form_->setDhcpWaitLimits(4s, 200ms);
    form_->Button2->click();
    // The click returned: the wait ended by its bound, and the old
    // configuration is back, in the kernel and the profile alike.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.back().style, 0x1030u);
    EXPECT_TRUE(lastBox().endsWith(QStringLiteral("元のIPアドレスに戻しました。"))) << lastBox().toStdString();
    EXPECT_EQ(kernelAddress("lan1"), before);
    EXPECT_EQ(profileField("lan1", "ipv4.method"), "manual");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
    EXPECT_EQ(profileField("lan1", "ipv4.gateway"), gateway);
    EXPECT_EQ(profileField("lan1", "ipv4.dns"), dns);
    EXPECT_EQ(octets() + "/24", before);
    EXPECT_TRUE(form_->Button1->isEnabled());
    EXPECT_TRUE(form_->Button2->isEnabled());
}

// While the window waits for a lease, the adapter moves to another
// network's profile (as a laptop roams): the static configuration goes back
// into no profile, neither its own nor the other, and the box says it
// could not be put back.
TEST_F(WindowJourneyTest, AnAdapterThatMovedToAnotherProfileDuringTheWaitKeepsIt)
{
    choose("lan1");
    ASSERT_TRUE(form_->Button2->isEnabled());
    const QString own = profileUuid("lan1");
    const QString before = kernelAddress("lan1");
    const QString gateway = profileField("lan1", "ipv4.gateway");
    const QString dns = profileField("lan1", "ipv4.dns");
    commandOutput("nmcli",
                  {"connection", "add", "type", "ethernet", "ifname", "lan1", "con-name", "tolvara-elsewhere",
                   "ipv4.method", "manual", "ipv4.addresses", "198.51.100.90/24", "ipv6.method", "disabled"});
    ASSERT_FALSE(
        commandOutput("nmcli", {"-g", "connection.uuid", "connection", "show", "tolvara-elsewhere"}).isEmpty());
    bool moved = false;
    QTimer mover;
    mover.setInterval(200);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        // Once the switch to DHCP is made, the wait's dialog is up.
        if (!moved && profileField("lan1", "ipv4.method") == "auto") {
            moved = true;
            commandOutput("nmcli", {"--wait", "10", "connection", "up", "tolvara-elsewhere", "ifname", "lan1"});
        }
    });
    form_->setDhcpWaitLimits(6s, 200ms);
    const LogRecorder log;
    mover.start();
    form_->Button2->click();
    mover.stop();
    EXPECT_TRUE(moved);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.back().style, 0x1010u);
    EXPECT_TRUE(
        lastBox().endsWith(QStringLiteral("元のIPアドレスに戻せませんでした。ネットワークの設定を確認してください。")))
        << lastBox().toStdString();
    EXPECT_TRUE(LogRecorder::texts("tolvara.script")
                    .join(u'\n')
                    .contains(QStringLiteral("was to go back into profile %1").arg(own)))
        << LogRecorder::texts("tolvara.script").join(u'\n').toStdString();
    // The other network's profile, and what the adapter runs, are as they were.
    EXPECT_EQ(profileField("lan1", "connection.id"), "tolvara-elsewhere");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), "198.51.100.90/24");
    EXPECT_EQ(kernelAddress("lan1"), "198.51.100.90/24");
    EXPECT_EQ(commandOutput("nmcli", {"-g", "ipv4.method", "connection", "show", own}), "auto");
    commandOutput("nmcli", {"connection", "delete", "tolvara-elsewhere"});
    commandOutput("nmcli",
                  {"connection", "modify", own, "ipv4.method", "manual", "ipv4.addresses", before, "ipv4.gateway",
                   gateway, "ipv4.dns", dns});
    commandOutput("nmcli", {"--wait", "10", "connection", "up", own});
    EXPECT_EQ(kernelAddress("lan1"), before);
}

// NetworkManager stops answering as the change is to be made: the failure
// box still comes within 25 s of the press (the change
// and the restore that fails after it each end within their bounds), and
// once NetworkManager answers again the window takes input as before.
TEST_F(WindowJourneyTest, NetworkManagerSilentDuringAStaticChangeEndsInTheFailureBox)
{
    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    form_->ComboBox5->setCurrentIndex(70);
    QElapsedTimer clock;
    const LogRecorder log;
    withNetworkManagerSilentFrom("nm_write *", [&] {
        clock.start();
        form_->Button1->click();
    });
    EXPECT_LT(clock.elapsed(), 25000);
    // The change and the restore each say that NetworkManager did not answer.
    const QStringList reasons = LogRecorder::texts("tolvara.script");
    ASSERT_EQ(reasons.size(), 2) << reasons.join('\n').toStdString();
    EXPECT_TRUE(reasons[0].startsWith("enableStatic.vbs: NetworkManager did not answer connection modify of "))
        << reasons[0].toStdString();
    EXPECT_TRUE(reasons[1].startsWith("enableStatic.vbs: NetworkManager did not answer reading lan1"))
        << reasons[1].toStdString();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更できませんでした。"));
    EXPECT_EQ(octets(), shown);
    EXPECT_EQ(kernelAddress("lan1"), before);

    form_->Button1->click();
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
    EXPECT_EQ(kernelAddress("lan1"), before);
}

TEST_F(WindowJourneyTest, NetworkManagerSilentDuringADhcpSwitchEndsInTheFailureBox)
{
    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    ASSERT_TRUE(form_->Button2->isEnabled());
    QElapsedTimer clock;
    withNetworkManagerSilentFrom("nm_write *", [&] {
        clock.start();
        form_->Button2->click();
    });
    EXPECT_LT(clock.elapsed(), 25000);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(lastBox(), QStringLiteral("IPアドレスを自動取得に切り換えられませんでした。"));
    EXPECT_EQ(octets(), shown);
    EXPECT_EQ(kernelAddress("lan1"), before);

    // Nothing was changed: putting the address back finds it static still.
    form_->Button1->click();
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(profileField("lan1", "ipv4.method"), "manual");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
}

// As the user polkit refuses: reading works, every change ends in the
// failure box at once, and nothing on the adapter changes.
using RefusedUserTest = WindowJourneyTest;

TEST_F(RefusedUserTest, SeesTheConfigurationButCannotChangeIt)
{
    choose("lan0");
    ASSERT_TRUE(boxes_.empty()) << lastBox().toStdString();
    EXPECT_EQ(octets() + "/24", kernelAddress("lan0"));

    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    ASSERT_TRUE(form_->Button1->isEnabled());
    form_->ComboBox5->setCurrentIndex(60);
    QElapsedTimer clock;
    clock.start();
    const LogRecorder log;
    form_->Button1->click();
    // No agent can ask: refused at once, not after the bound of a prompt.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更できませんでした。"));
    // The change was refused, and says so.
    const QStringList reasons = LogRecorder::texts("tolvara.script");
    ASSERT_FALSE(reasons.isEmpty());
    for (const QString& reason : reasons) {
        EXPECT_TRUE(reason.startsWith("enableStatic.vbs: ") && reason.contains(" not authorised: "))
            << reason.toStdString();
    }
    EXPECT_EQ(octets(), shown);

    form_->Button2->click();
    EXPECT_EQ(lastBox(), QStringLiteral("IPアドレスを自動取得に切り換えられませんでした。"));
    EXPECT_LT(clock.elapsed(), 10000) << "a refusal must not hang";
    EXPECT_EQ(kernelAddress("lan1"), before);
    EXPECT_EQ(profileField("lan1", "ipv4.method"), "manual");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
    EXPECT_EQ(boxes_.size(), 2u);
}

// As the user polkit refuses unless an administrator's password is given,
// with an agent that asks for it (Debian's pkttyagent, registered for the
// writer process that asks, answered through a pseudo-terminal).
using PromptUserTest = WindowJourneyTest;

namespace {

// The events of an agent's log, without their times.
QStringList eventsOf(const QStringList& log)
{
    QStringList events;
    for (const QString& line : log) {
        events.append(line.section(u' ', 1));
    }
    return events;
}

// When the last event named event happened, in ms since the epoch; -1 if never.
qint64 lastTimeOf(const QStringList& log, const QString& event)
{
    qint64 when = -1;
    for (const QString& line : log) {
        if (line.section(u' ', 1) == event) {
            when = static_cast<qint64>(line.section(u' ', 0, 0).toDouble() * 1000);
        }
    }
    return when;
}

} // namespace

TEST_F(PromptUserTest, TheRightPasswordMakesTheChange)
{
    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    form_->ComboBox5->setCurrentIndex(61);
    bool paintedWhilePrompted = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // While the agent's prompt waits for its answer, the window paints.
        QFile file(QStringLiteral("prompt/prompts.log"));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray events = file.readAll();
            if (events.contains(" prompt\n") && !events.contains(" answered")) {
                paintedWhilePrompted = paintedWhilePrompted || !form_->grab().isNull();
            }
        }
    });
    const QStringList log = withPromptAnswered("right", [&] {
        form_->show();
        watch.start();
        form_->Button1->click();
        watch.stop();
    });
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(kernelAddress("lan1"), "198.51.100.61/24");
    EXPECT_EQ(profileField("lan1", "ipv4.addresses"), "198.51.100.61/24");
    EXPECT_TRUE(eventsOf(log).contains("prompt")) << log.join('\n').toStdString();
    EXPECT_TRUE(eventsOf(log).contains("complete")) << log.join('\n').toStdString();
    EXPECT_FALSE(eventsOf(log).contains("failed")) << log.join('\n').toStdString();
    EXPECT_TRUE(paintedWhilePrompted);
    // Once for the profile and once for the device at most: without a login
    // session polkit keeps an answer for the asking process alone, and
    // asks for the device (auth_admin) outside a session every time.
    EXPECT_LE(eventsOf(log).count("prompt"), 2) << log.join('\n').toStdString();
    EXPECT_EQ(eventsOf(log).count("complete"), eventsOf(log).count("prompt")) << log.join('\n').toStdString();

    // Back as it was, asked again.
    form_->ComboBox5->setCurrentIndex(before.section('.', 3).section('/', 0, 0).toInt());
    const QStringList again = withPromptAnswered("right", [&] { form_->Button1->click(); });
    EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更しました。")) << again.join('\n').toStdString();
    EXPECT_EQ(kernelAddress("lan1"), before);
    EXPECT_EQ(octets(), shown);
}

// A wrong password, and a prompt the person closes: the failure box follows
// the refusal at once, nothing on the adapter changes, and the log says the
// change was not authorised.
TEST_F(PromptUserTest, AWrongPasswordOrACancelledPromptEndsInTheFailureBox)
{
    choose("lan1");
    const QString before = kernelAddress("lan1");
    const QString shown = octets();
    for (const QByteArray& answer : {QByteArray("wrong"), QByteArray("cancel")}) {
        SCOPED_TRACE(answer.constData());
        boxes_.clear();
        form_->ComboBox5->setCurrentIndex(62);
        const LogRecorder reasons;
        qint64 boxAt = 0;
        const QStringList log = withPromptAnswered(answer, [&] {
            form_->Button1->click();
            boxAt = QDateTime::currentMSecsSinceEpoch();
        });
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(lastBox(), QStringLiteral("指定のIPアドレスに変更できませんでした。"));
        const qint64 answeredAt = lastTimeOf(log, "answered " + QString::fromLatin1(answer));
        ASSERT_GT(answeredAt, 0) << log.join('\n').toStdString();
        // A wrong password costs PAM's own delay of about 2 s before polkit refuses.
        const qint64 refusedAt = answer == "wrong" ? lastTimeOf(log, "failed") : answeredAt;
        ASSERT_GT(refusedAt, 0) << log.join('\n').toStdString();
        EXPECT_LT(boxAt - refusedAt, 2000) << log.join('\n').toStdString();
        EXPECT_EQ(kernelAddress("lan1"), before);
        EXPECT_EQ(profileField("lan1", "ipv4.addresses"), before);
        EXPECT_EQ(octets(), shown);
        const QStringList said = LogRecorder::texts("tolvara.script");
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said[0].contains(" not authorised: ")) << said.join('\n').toStdString();
        // The restore found the old address in place and asked for nothing more.
        EXPECT_EQ(eventsOf(log).count("prompt"), 1) << log.join('\n').toStdString();
    }
}
