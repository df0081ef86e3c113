#include "adapter/dhcp_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Shorter waits pass without a dialog flashing up.
constexpr int dialogDelayMs = 400;
} // namespace

DhcpWait::DhcpWait(QWidget* owner, std::chrono::milliseconds total, std::chrono::milliseconds pause)
    : dialog_(QStringLiteral("DHCPサーバーからゲートウェイとDNSサーバーが届くのを待っています…"),
              QStringLiteral("キャンセル"), 0, 0, owner),
      total_(total), pause_(pause)
{
    dialog_.setObjectName(QStringLiteral("dhcpWaitDialog"));
    dialog_.setWindowTitle(QStringLiteral("IPアドレスの自動取得"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(dialogDelayMs);
    // Starts the delay after which the dialog shows itself.
    dialog_.setValue(0);
    elapsed_.start();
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
    QEventLoop loop;
    QTimer::singleShot(std::min<qint64>(pause_.count(), left), &loop, &QEventLoop::quit);
    QObject::connect(&dialog_, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // Until the modal dialog is up, clicks and keys wait: nothing else in the
    // window may start while the adapter is being switched.
    loop.exec(dialog_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
