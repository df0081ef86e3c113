#include "window/dhcp_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Shorter waits pass without a dialog flashing up.
constexpr int dialogDelayMs = 400;
} // namespace

DhcpWait::DhcpWait(QWidget* owner, std::chrono::milliseconds total, std::chrono::milliseconds pause) :
    dialog_(QStringLiteral("DHCPサーバーからゲートウェイとDNSサーバーが届くのを待っています…"),
            QStringLiteral("キャンセル"), 0, static_cast<int>(total.count()), owner),
    total_(total), pause_(pause)
{
    // The bar fills as the bound comes nearer. (A busy bar would animate,
    // and repaint, all through the wait.)
    dialog_.setObjectName(QStringLiteral("dhcpWaitDialog"));
    dialog_.setWindowTitle(QStringLiteral("IPアドレスの自動取得"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(dialogDelayMs);
    // Starts the delay after which the dialog shows itself.
    dialog_.setValue(0);
    elapsed_.start();
    QObject::connect(&addressChanges_, &AddressChangeWatch::changed, [this] { changedSinceLastPause_ = true; });
}

DhcpWait::~DhcpWait()
{
    dialog_.hide();
}

bool DhcpWait::canContinue() const
{
    return !dialog_.wasCanceled() && elapsed_.elapsed() < total_.count();
}

bool DhcpWait::wasCancelled() const
{
    return dialog_.wasCanceled();
}

void DhcpWait::pause()
{
    const qint64 left = total_.count() - elapsed_.elapsed();
    if (left <= 0 || dialog_.wasCanceled()) {
        return;
    }
    if (changedSinceLastPause_) {
        changedSinceLastPause_ = false;
        return;
    }
    dialog_.setValue(static_cast<int>(std::min<qint64>(elapsed_.elapsed(), total_.count() - 1)));
    QEventLoop loop;
    QTimer::singleShot(std::min<qint64>(pause_.count(), left), &loop, &QEventLoop::quit);
    QObject::connect(&dialog_, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QObject::connect(&addressChanges_, &AddressChangeWatch::changed, &loop, [this, &loop] {
        changedSinceLastPause_ = false;
        loop.quit();
    });
    // Until the modal dialog is up, clicks and keys wait: nothing else in the
    // window may start while the adapter is being switched.
    loop.exec(dialog_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
