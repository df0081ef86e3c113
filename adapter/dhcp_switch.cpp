// Button2Click: the adapter switches to automatic addressing, or its static
// address is put back.
#include "app/Unit1.h"

#include "adapter/dhcp_wait.h"
#include "bridge/exchange_file.h"
#include "bridge/exchange_names.h"
#include "bridge/text_compare.h"
#include "platform/message_box.h"

// Runs the configuration script at least once, even when the time is already used up, and returns
// true as soon as the first line of path is filled.
bool TForm1::pollUntilFilled(const QString& path, DhcpWait& wait)
{
    for (;;) {
        runConfigurationScript();
        if (!sameText(ExchangeFile::read(path).line(0), QString())) {
            return true;
        }
        if (!wait.canContinue()) {
            return false;
        }
        wait.pause();
        // Checked again because the pause may have ended by cancelling or by running out of time;
        // another script run would then be wasted.
        if (!wait.canContinue()) {
            return false;
        }
    }
}

// Reached after a cancelled wait as well as a timeout. The adapter stays on automatic addressing.
void TForm1::reportDhcpWithoutLease()
{
    showMessageBox(this,
                   QStringLiteral("IPアドレスを自動取得に切り換えましたが、DHCPサーバーからゲートウェイまたは"
                                  "DNSサーバーが割り当てられませんでした。ネットワークの接続を確認してください。"),
                   QStringLiteral("警告"), MessageBoxStyle::SystemModal | MessageBoxStyle::IconWarning);
}

void TForm1::Button2Click(QObject* /*sender*/)
{
    // A result left by an earlier run could otherwise pass for this one's.
    discardExchangeFiles({ExchangeNames::enableDHCP});
    executeScript(ScriptCommands::automaticAddress);
    const QString result = ExchangeFile::read(ExchangeNames::enableDHCP).line(0);

    if (!sameText(result, ResultWords::success)) {
        // ipAddress.dat holds the static address from before the attempt.
        const ExchangeFile previous = ExchangeFile::read(ExchangeNames::ipAddress);
        previous.saveToFile(ExchangeNames::staticIPAddress);
        executeScript(ScriptCommands::staticAddress);
        showMessageBox(this, QStringLiteral("IPアドレスを自動取得に切り換えられませんでした。"),
                       QStringLiteral("エラー"), MessageBoxStyle::SystemModal | MessageBoxStyle::IconError);
        return;
    }

    bool leased = false;
    {
        // One wait serves both polls, so they share a single limit: of 30 s in total, a gateway
        // found after 20 leaves 10 for the DNS server. The block's end destroys it, hiding the
        // dialog before the outcome box opens.
        DhcpWait wait(this, dhcpWaitTotal_, dhcpPollPause_);
        leased = pollUntilFilled(ExchangeNames::gateway, wait) && pollUntilFilled(ExchangeNames::primaryDNS, wait);
    }

    // The last poll has just run the configuration script: show what it found.
    saveIndexFlag = 0;
    refreshFlag = 0;
    ComboBox1Change(this);

    if (leased) {
        showMessageBox(this, QStringLiteral("IPアドレスを自動取得に切り換えました。"), QStringLiteral("情報"),
                       MessageBoxStyle::SystemModal | MessageBoxStyle::IconInformation);
    } else {
        reportDhcpWithoutLease();
    }
}
