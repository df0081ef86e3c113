// ComboBox1Change: the one routine that brings the window up to date with
// the selected adapter.
#include "window/Unit1.h"

#include "bridge/dotted_quad.h"
#include "window/octet_editing.h"
#include "widgets/selector_index.h"
#include "bridge/exchange_file.h"
#include "bridge/first_line.h"
#include "bridge/script_contract.h"
#include "bridge/text_compare.h"
#include "platform/integer_conversion.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

void TForm1::runConfigurationScript()
{
    executeScript(AdapterScript::Configuration);
}

// Maps octet 0 to 3, leftmost first, to its selector; callers must stay in that range.
QComboBox* TForm1::octetSelector(int octet) const
{
    QComboBox* const selectors[] = {ComboBox2, ComboBox3, ComboBox4, ComboBox5};
    return selectors[octet];
}

void TForm1::loadOctetsFromAddressFile()
{
    const QStringList tokens = splitDottedQuad(ExchangeFile::read(exchangePath(Exchange::IpAddress)).text());
    // Each octet is set before the next token is read: a bad token leaves
    // the earlier selectors showing their new values.
    for (int octet = 0; octet < 4; ++octet) {
        setSelectorIndex(octetSelector(octet),
                         convertToInteger(dottedQuadToken(tokens, octet, exchangePath(Exchange::IpAddress))));
    }
}

void TForm1::applyOctetEditing(const OctetEditing& editing)
{
    for (int octet = 0; octet < 4; ++octet) {
        octetSelector(octet)->setEnabled(editing.octetEnabled[octet]);
    }
    Button1->setEnabled(editing.changeEnabled);
}

void TForm1::disableAddressEditing()
{
    applyOctetEditing(OctetEditing{});
}

// Sets all three flags, not just the skipped ones, so nothing left from an earlier call counts.
// Skipping SaveIndex alone gives saveIndexFlag 0 and the other two 1.
void TForm1::refreshSkipping(std::initializer_list<RefreshStep> skipped)
{
    const auto runs = [skipped](RefreshStep step) {
        return static_cast<unsigned char>(std::find(skipped.begin(), skipped.end(), step) == skipped.end());
    };
    saveIndexFlag = runs(RefreshStep::SaveIndex);
    refreshFlag = runs(RefreshStep::RunScript);
    loadAddressFlag = runs(RefreshStep::LoadAddress);
    ComboBox1Change(this);
}

void TForm1::ComboBox1Change(QObject* /*sender*/)
{
    if (saveIndexFlag) {
        writeExchangeLine(exchangePath(Exchange::SelectedIndex), QString::number(ComboBox1->currentIndex()));
    } else {
        saveIndexFlag = 1;
    }

    if (ComboBox1->currentIndex() < 1) {
        for (int octet = 0; octet < 4; ++octet) {
            octetSelector(octet)->setCurrentIndex(0);
        }
        disableAddressEditing();
        Button2->setEnabled(false);
        Memo1->clear();
        return;
    }

    // Until this adapter's configuration is read whole, nothing may act on
    // what the view showed before (another adapter's octets): the editing
    // and both changes stay off, and are decided only once every file is
    // read, so that a read that fails leaves them off.
    disableAddressEditing();
    Button2->setEnabled(false);

    if (refreshFlag) {
        runConfigurationScript();
    } else {
        refreshFlag = 1;
    }

    if (loadAddressFlag) {
        loadOctetsFromAddressFile();
    } else {
        loadAddressFlag = 1;
    }

    OctetEditing editing =
        decideOctetEditing(splitDottedQuad(ExchangeFile::read(exchangePath(Exchange::SubnetMask)).text()));
    // Without a gateway or a DNS server a static address would be unusable.
    if (firstLineIsEmpty(exchangePath(Exchange::Gateway))) {
        editing = OctetEditing{};
    }
    if (firstLineIsEmpty(exchangePath(Exchange::PrimaryDNS))) {
        editing = OctetEditing{};
    }
    const QString dhcp = ExchangeFile::read(exchangePath(Exchange::DhcpEnabled)).line(0);
    QString description = ExchangeFile::read(exchangePath(Exchange::Configuration)).text();
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    applyOctetEditing(editing);
    Button2->setEnabled(!sameText(dhcp, ScriptContract::dhcpEnabled));
    Memo1->setPlainText(description);
}
