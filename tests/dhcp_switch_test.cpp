/*
 * Clicks Button2 to switch the adapter to DHCP and checks the script runs, the message box and the
 * view that result. The switch runs enableDHCP, then polls networkAdapterConfiguration until the
 * lease is there, the time limit passes or the user cancels, and a successful one reads the
 * configuration once more for the view. When it does not succeed, enableStatic puts the earlier
 * address back. Each test prepares the configurations the polls will meet after the form has been
 * made with a static address, and shortens the limits where it has to wait.
 */
#include "window_fixture.h"

#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
const QString switched = QStringLiteral("IPアドレスを自動取得に切り換えました。");
const QString notSwitched = QStringLiteral("IPアドレスを自動取得に切り換えられませんでした。");

// Narrows Qt's count to int, so that the results compare and subtract as plain ints.
int count(const QStringList& runs, const QString& name)
{
    return static_cast<int>(runs.count(name));
}
} // namespace

class DhcpSwitchTest : public WindowTest {
protected:
    // Makes the lease appear on the given configuration run: with 3, runs 1 and 2 report no
    // address, gateway or DNS server, and the third and later ones report the lease. With 1 the
    // loop adds nothing and the first poll already succeeds.
    void leaseOnRun(int run)
    {
        for (int r = 1; r < run; ++r) {
            cannedConfiguration("0.0.0.0\r\n", "\r\n", "\r\n", "\r\n", "有効\r\n", r);
        }
        // Given without a run number, so it serves the runs that have no configuration of their
        // own.
        cannedConfiguration("192.0.2.150\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.53\r\n", "有効\r\n");
    }

    // No lease ever; once the static address is put back, the adapter has it again.
    void withoutLeaseUntilRestored()
    {
        cannedConfiguration("0.0.0.0\r\n", "\r\n", "\r\n", "\r\n", "有効\r\n");
        cannedConfigurationAfter("enableStatic", "192.0.2.10\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n",
                                 "192.0.2.1\r\n", "無効\r\n");
    }
};

TEST_F(DhcpSwitchTest, ImmediateLeaseRunsTheConfigurationTwiceAndShowsTheNewAddress)
{
    auto form = makeFormWithAdapterChosen();
    ASSERT_TRUE(form->Button2->isEnabled());
    // Must come after the form is made: this configuration says DHCP is on, which would disable
    // Button2, and click() does nothing on a disabled button.
    leaseOnRun(1);
    clearRuns();
    // The whole switch, waiting included, happens inside click(), so the checks below see its
    // final state.
    form->Button2->click();

    EXPECT_EQ(runs(), QStringList({"enableDHCP", "networkAdapterConfiguration", "networkAdapterConfiguration"}));
    EXPECT_EQ(octets(*form), "192.0.2.150");
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("1\r\n"));
    EXPECT_TRUE(onlyBox(switched, QStringLiteral("情報"), 0x1040u));
    EXPECT_EQ(form->refreshFlag, 1);
    EXPECT_EQ(form->saveIndexFlag, 1);
}

TEST_F(DhcpSwitchTest, GatewayArrivingOnTheThirdRun)
{
    auto form = makeFormWithAdapterChosen();
    form->setDhcpWaitLimits(10s, 10ms);
    // The log is cleared before the lease is planned, so that run 1 is the first poll after the
    // click.
    clearRuns();
    leaseOnRun(3);
    form->Button2->click();
    const QStringList log = runs();
    // Two polls without a lease, the third with it, and one more run to refresh the view.
    EXPECT_EQ(count(log, "networkAdapterConfiguration"), 4) << log.join(',').toStdString();
    EXPECT_EQ(octets(*form), "192.0.2.150");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, switched);
}

// A profile that never takes the default route, or ignores the lease's DNS
// servers and has none of its own, awaits neither: the configuration says
// when the lease brought all the profile takes.
TEST_F(DhcpSwitchTest, TheWaitEndsOnceTheLeaseBroughtWhatItsProfileTakes)
{
    const struct {
        const char* name;
        // The lease word is separate from the word saying DHCP is enabled, which is the same in
        // every row. A blank gateway or DNS server ends the wait only when this word is 有効; a
        // blank line or 無効 keeps it polling until the limit.
        QByteArray gateway, dns, lease;
        bool switched;
    } cases[] = {
        {"never the default route", "\r\n", "192.0.2.53\r\n", "有効\r\n", true},
        {"neither gateway nor DNS servers taken", "\r\n", "\r\n", "有効\r\n", true},
        {"no gateway, lease not complete", "\r\n", "192.0.2.53\r\n", "\r\n", false},
        {"no DNS server, another word", "192.0.2.1\r\n", "\r\n", "無効\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before left a configuration with DHCP on, so the static one has to return before
        // the next form is made, or its Button2 would start disabled.
        cannedConfiguration("192.0.2.10\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.1\r\n", "無効\r\n");
        auto form = makeFormWithAdapterChosen();
        form->setDhcpWaitLimits(400ms, 20ms);
        boxes.clear();
        cannedConfiguration("192.0.2.150\r\n", "255.255.255.0\r\n", c.gateway, c.dns, "有効\r\n", 0, c.lease);
        // Used by the rows that run out of time: once enableStatic has run, the adapter reports
        // its old address again.
        cannedConfigurationAfter("enableStatic", "192.0.2.10\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n",
                                 "192.0.2.1\r\n", "無効\r\n");
        clearRuns();
        form->Button2->click();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.switched) {
            // The bare name is the message text at the top of the file, not the row's flag of the
            // same name.
            EXPECT_EQ(boxes[0].text, switched);
            EXPECT_EQ(runs(),
                      QStringList({"enableDHCP", "networkAdapterConfiguration", "networkAdapterConfiguration"}));
        } else {
            EXPECT_NE(boxes[0].text, switched);
            EXPECT_EQ(count(runs(), "enableStatic"), 1);
        }
    }
}

TEST_F(DhcpSwitchTest, LeaseThatNeverArrivesEndsWithinTheBoundAndPutsTheStaticAddressBack)
{
    auto form = makeFormWithAdapterChosen();
    form->setDhcpWaitLimits(800ms, 50ms);
    withoutLeaseUntilRestored();
    clearRuns();
    form->Button2->click();

    // The polls end by the bound: at most one run per pause, plus the last.
    const QStringList log = runs();
    // Leaves out the last run, which refreshes the view after enableStatic and is not a poll.
    const int polls = count(log, "networkAdapterConfiguration") - 1;
    // At least two polls show that the wait tried again after an empty answer; the upper bound
    // comes to 18 for 800 ms with 50 ms pauses.
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 800 / 50 + 2);
    // The static address from before the switch goes back, then the view is refreshed.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    EXPECT_EQ(given("enableStatic", 1), QByteArray("192.0.2.10\r\n"));
    EXPECT_TRUE(onlyBox(QStringLiteral("DHCPサーバーから時間内にゲートウェイとDNSサーバーが割り当てられませんでした。"
                                       "元のIPアドレスに戻しました。"),
                        QStringLiteral("警告"), 0x1030u));
    // Both buttons are as before the switch, and the index was not rewritten.
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_EQ(enabledPattern(*form), "0001");
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    // The progress dialog must be gone from the form, not merely hidden.
    EXPECT_EQ(form->findChildren<QProgressDialog*>().size(), 0);
}

TEST_F(DhcpSwitchTest, CancelEndsTheWaitAtOnceAndPutsTheStaticAddressBack)
{
    auto form = makeFormWithAdapterChosen();
    form->setDhcpWaitLimits(10s, 100ms);
    withoutLeaseUntilRestored();
    bool sawDialog = false;
    QTimer canceller;
    // click() blocks until the switch is over, so the cancel has to come from a timer served by
    // the event loop that runs during the wait. The timer repeats because the dialog may not be
    // visible yet at the first tick. It is declared after the form and the flag its slot uses, and
    // so is destroyed before them.
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        for (QProgressDialog* dialog : form->findChildren<QProgressDialog*>()) {
            if (dialog->isVisible()) {
                sawDialog = true;
                EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
                dialog->cancel();
            }
        }
    });
    canceller.start(50);
    clearRuns();
    form->Button2->click();
    EXPECT_TRUE(sawDialog);
    // A 10 s bound with 100 ms pauses would allow some 100 polls; cancel ends it
    // soon after the dialog shows.
    EXPECT_LE(count(runs(), "networkAdapterConfiguration"), 30);
    EXPECT_EQ(count(runs(), "enableStatic"), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("IPアドレスの自動取得を取り消しました。元のIPアドレスに戻しました。"));
    EXPECT_EQ(boxes[0].style, 0x1030u);
    EXPECT_TRUE(form->Button2->isEnabled());
}

TEST_F(DhcpSwitchTest, AStaticAddressThatCannotBePutBackIsReportedAsAnError)
{
    auto form = makeFormWithAdapterChosen();
    form->setDhcpWaitLimits(300ms, 50ms);
    // No configuration is planned for after enableStatic, so the refresh still finds an adapter
    // without an address.
    cannedConfiguration("0.0.0.0\r\n", "\r\n", "\r\n", "\r\n", "有効\r\n");
    cannedResult("enableStatic", "失敗\r\n");
    form->Button2->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("エラー"));
    EXPECT_EQ(boxes[0].style, 0x1010u);
    // Only the ending is compared, which leaves the opening words about why the switch failed
    // open.
    EXPECT_TRUE(boxes[0].text.endsWith(
        QStringLiteral("元のIPアドレスに戻せませんでした。ネットワークの設定を確認してください。")));
    // The view shows what the adapter has: no address.
    EXPECT_EQ(octets(*form), "0.0.0.0");
}

TEST_F(DhcpSwitchTest, FailurePutsTheStaticAddressBackAndLeavesTheView)
{
    const QByteArray oldAddress = "192.0.2.10\r\n";
    auto form = makeFormWithAdapterChosen();
    cannedResult("enableDHCP", "失敗\r\n");
    form->ComboBox5->setCurrentIndex(33);
    form->Button2->click();

    // When enableDHCP itself fails there is nothing to wait for: no poll runs, and the view is not
    // read again either, which is what keeps the edited octet.
    EXPECT_EQ(runs(), QStringList({"enableDHCP", "enableStatic"}));
    EXPECT_EQ(data("staticIPAddress.dat"), oldAddress);
    EXPECT_EQ(given("enableStatic", 1), oldAddress);
    EXPECT_EQ(octets(*form), "192.0.2.33");
    EXPECT_TRUE(onlyBox(notSwitched, QStringLiteral("エラー"), 0x1010u));
}
