// Button1Click: the address in the octet selectors becomes the adapter's
// static address, or the old configuration is put back.
#include "window/Unit1.h"

#include "bridge/exchange_file.h"
#include "bridge/script_contract.h"
#include "bridge/text_compare.h"
#include "widgets/outcome_box.h"

#include <QComboBox>
#include <QPushButton>

void TForm1::restoreStaticAddress(const ExchangeFile& previousAddress)
{
    // Written through the list it was read into: the script must get the
    // file's text unchanged, in its own encoding.
    previousAddress.saveToFile(exchangePath(Exchange::StaticIPAddress));
    executeScript(AdapterScript::StaticAddress);
}

void TForm1::Button1Click(QObject* /*sender*/)
{
    const QString address = QStringLiteral("%1.%2.%3.%4")
                                .arg(ComboBox2->currentIndex())
                                .arg(ComboBox3->currentIndex())
                                .arg(ComboBox4->currentIndex())
                                .arg(ComboBox5->currentIndex());
    writeExchangeLine(exchangePath(Exchange::StaticIPAddress), address);
    executeScript(AdapterScript::StaticAddress);

    const QString result = ExchangeFile::read(exchangePath(Exchange::StaticResult)).line(0);
    if (sameText(result, ScriptContract::success)) {
        // The selectors already hold the new address; keep them.
        refreshSkipping({RefreshStep::SaveIndex, RefreshStep::LoadAddress});
        showOutcome(this, Outcome::Done, QStringLiteral("指定のIPアドレスに変更しました。"));
        return;
    }

    // ipAddress.dat still holds the address from before the attempt. 自動取得
    // is enabled only while the adapter is not on DHCP: it had that address
    // as its static one.
    const bool wasStatic = Button2->isEnabled();
    if (wasStatic) {
        restoreStaticAddress(ExchangeFile::read(exchangePath(Exchange::IpAddress)));
    } else {
        executeScript(AdapterScript::AutomaticAddress);
    }
    loadOctetsFromAddressFile();
    showOutcome(this, Outcome::Failed, QStringLiteral("指定のIPアドレスに変更できませんでした。"));
}
