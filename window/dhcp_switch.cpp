// Button2Click: the adapter switches to automatic addressing, or its static
// configuration is put back.
#include "window/Unit1.h"

#include "window/dhcp_wait.h"
#include "bridge/exchange_file.h"
#include "bridge/first_line.h"
#include "bridge/script_contract.h"
#include "bridge/text_compare.h"
#include "widgets/outcome_box.h"

namespace {

// How the wait for a lease ended.
enum class LeaseWait { Leased, TimedOut, Cancelled };

// Whether the configuration just read says the lease brought all that the
// adapter's profile takes from one: a profile that never takes the default
// route awaits no gateway, one that ignores the lease's DNS servers awaits
// its own or none.
bool leaseComplete()
{
    return sameText(ExchangeFile::read(exchangePath(Exchange::LeaseComplete)).line(0), ScriptContract::leaseComplete);
}

// Runs the configuration script until path has a first line, or the lease
// brought all the profile takes, as long as the wait allows.
template <typename RunConfiguration>
bool pollUntilFilled(const QString& path, DhcpWait& wait, RunConfiguration runConfiguration)
{
    for (;;) {
        runConfiguration();
        if (!firstLineIsEmpty(path) || leaseComplete()) {
            return true;
        }
        if (!wait.canContinue()) {
            return false;
        }
        wait.pause();
        if (!wait.canContinue()) {
            return false;
        }
    }
}

QString noLeaseText(LeaseWait how, bool restored)
{
    const QString what = how == LeaseWait::Cancelled
        ? QStringLiteral("IPアドレスの自動取得を取り消しました。")
        : QStringLiteral("DHCPサーバーから時間内にゲートウェイとDNSサーバーが割り当てられませんでした。");
    return what +
        (restored ? QStringLiteral("元のIPアドレスに戻しました。")
                  : QStringLiteral("元のIPアドレスに戻せませんでした。ネットワークの設定を確認してください。"));
}

} // namespace

void TForm1::Button2Click(QObject* /*sender*/)
{
    // The static address from the last refresh: the polls below overwrite
    // ipAddress.dat, and it is what a failed switch puts back.
    const ExchangeFile previous = ExchangeFile::read(exchangePath(Exchange::IpAddress));
    executeScript(AdapterScript::AutomaticAddress);
    const QString result = ExchangeFile::read(exchangePath(Exchange::DHCPResult)).line(0);

    if (!sameText(result, ScriptContract::success)) {
        restoreStaticAddress(previous);
        showOutcome(this, Outcome::Failed, QStringLiteral("IPアドレスを自動取得に切り換えられませんでした。"));
        return;
    }

    LeaseWait how = LeaseWait::Leased;
    {
        DhcpWait wait(this, dhcpWaitTotal_, dhcpPollPause_);
        const auto runConfiguration = [this] { runConfigurationScript(); };
        const bool leased = pollUntilFilled(exchangePath(Exchange::Gateway), wait, runConfiguration) &&
            pollUntilFilled(exchangePath(Exchange::PrimaryDNS), wait, runConfiguration);
        if (!leased) {
            how = wait.wasCancelled() ? LeaseWait::Cancelled : LeaseWait::TimedOut;
        }
    }

    if (how == LeaseWait::Leased) {
        // The last poll has just run the configuration script: show what it found.
        refreshSkipping({RefreshStep::SaveIndex, RefreshStep::RunScript});
        showOutcome(this, Outcome::Done, QStringLiteral("IPアドレスを自動取得に切り換えました。"));
        return;
    }

    // Without a lease the adapter would be left with no usable address, and
    // with neither button to bring it back: put the static configuration back.
    restoreStaticAddress(previous);
    const bool restored =
        sameText(ExchangeFile::read(exchangePath(Exchange::StaticResult)).line(0), ScriptContract::success);
    refreshSkipping({RefreshStep::SaveIndex});
    showOutcome(this, restored ? Outcome::Warning : Outcome::Failed, noLeaseText(how, restored));
}
