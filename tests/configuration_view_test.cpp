/*
 * Drives the form through its adapter list against canned script results and checks what a choice
 * leaves on screen: the four octet boxes, which of them can be edited, the two buttons, the
 * description and any message box. Most tests replace one or more files under
 * networkAdapterConfiguration, choose an adapter, and read the outcome back through fixture
 * helpers such as octets and enabledPattern. The canned files must be in place before
 * chooseAdapter, because the choice is what runs the script and reads its files. Later tests break
 * those files to pin down how far a failed read gets and which controls it leaves usable.
 */
#include "mask_cases.h"
#include "window_fixture.h"

#include "platform/platform_error.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

using ConfigurationViewTest = WindowTest;

TEST_F(ConfigurationViewTest, ChoosingAnAdapterWritesTheIndexAndShowsItsConfiguration)
{
    const auto form = makeForm();
    // Empties the run log after the form is built, so the list compared below holds what the
    // choice itself started.
    clearRuns();
    chooseAdapter(*form, 2);
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("2\r\n"));
    EXPECT_EQ(runs(), QStringList({"networkAdapterConfiguration"}));
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_EQ(enabledPattern(*form), "0001");
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_FALSE(form->Memo1->isEnabled());
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("デバイス: lan0\n状態: 接続済み\n"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigurationViewTest, SettingTheIndexInCodeRunsNoHandler)
{
    const auto form = makeForm();
    clearRuns();
    // QComboBox emits currentIndexChanged for a change made in code but activated only for a
    // user's choice. A handler that answered this call would show up as a script run and as 2 in
    // the index file.
    form->ComboBox1->setCurrentIndex(2);
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("0\r\n"));
}

TEST_F(ConfigurationViewTest, ChoosingNoneResetsEverythingWithoutAScript)
{
    const auto form = makeFormWithAdapterChosen();
    chooseAdapter(*form, 0);
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("0\r\n"));
    // No clearRuns precedes this, so the check also relies on makeFormWithAdapterChosen handing
    // over an empty run log.
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(octets(*form), "0.0.0.0");
    EXPECT_EQ(enabledPattern(*form), "0000");
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(ConfigurationViewTest, MaskGatewayAndDnsDecideWhatCanBeEdited)
{
    // Every mask of the rule's table, with a gateway and a DNS server; then
    // a view without either allows no change whatever the mask.
    struct ViewCase {
        // The first three are file contents, line end included; pattern is what enabledPattern
        // must return, and change is the state expected of Button1.
        QByteArray mask, gateway, dns;
        const char* pattern;
        bool change;
    };
    std::vector<ViewCase> cases;
    for (const MaskCase& c : maskCases) {
        cases.push_back({c.mask, "192.0.2.1\r\n", "192.0.2.1\r\n", c.pattern, c.change});
    }
    // The first two rows lack just one of gateway and DNS server, so either one missing must be
    // enough to block editing under a mask that otherwise allows it. A missing value is a file
    // with one blank line; a file of no bytes is an error instead.
    cases.push_back({"255.255.255.0\r\n", "\r\n", "192.0.2.1\r\n", "0000", false});
    cases.push_back({"255.255.255.0\r\n", "192.0.2.1\r\n", "\r\n", "0000", false});
    cases.push_back({"0.0.0.0\r\n", "\r\n", "\r\n", "0000", false});
    const auto form = makeForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.toStdString() + "|" + c.gateway.toStdString() + "|" + c.dns.toStdString());
        canned("networkAdapterConfiguration", "subnetMask.dat", c.mask);
        canned("networkAdapterConfiguration", "gateway.dat", c.gateway);
        canned("networkAdapterConfiguration", "primaryDNS.dat", c.dns);
        // The same index is chosen for every row, so choosing an adapter again has to read its
        // configuration afresh; otherwise the pattern of the row before would remain.
        chooseAdapter(*form, 1);
        EXPECT_EQ(enabledPattern(*form), c.pattern);
        EXPECT_EQ(form->Button1->isEnabled(), c.change);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ConfigurationViewTest, TheDhcpWordDisablesAutomaticAddressing)
{
    // The word counts only when it is the whole first line: a missing line end or a leading byte
    // order mark does not matter, but a trailing blank or a blank line before it leaves Button2
    // enabled. The row with embedded zero bytes needs its explicit length of 10, since without it
    // the array would end before the first zero.
    const struct {
        QByteArray dhcp;
        bool button2;
    } cases[] = {
        {"有効\r\n", false},
        {"\xEF\xBB\xBF有効\r\n", false},
        {QByteArray("\xFF\xFE\x09\x67\xB9\x52\r\0\n\0", 10), false},
        {"有効", false},
        {"無効\r\n", true},
        {"\r\n", true},
        {"有効 \r\n", true},
        {"\r\n有効\r\n", true},
    };
    const auto form = makeForm();
    for (const auto& c : cases) {
        // Traced in hex because some rows differ only in bytes that do not show when printed.
        SCOPED_TRACE(c.dhcp.toHex().toStdString());
        canned("networkAdapterConfiguration", "dhcpEnabled.dat", c.dhcp);
        chooseAdapter(*form, 1);
        EXPECT_EQ(form->Button2->isEnabled(), c.button2);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigurationViewTest, AddressTokensOutsideTheOctetRangeSelectNothing)
{
    // 300 and -1 are whole numbers, so they cause no error box, unlike a token such as abc. They
    // match no entry, and a combo box with nothing selected has index -1.
    canned("networkAdapterConfiguration", "ipAddress.dat", "192.0.300.-1\r\n");
    const auto form = makeFormWithAdapterChosen();
    EXPECT_EQ(octets(*form), "192.0.-1.-1");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConfigurationViewTest, BadAddressStopsAtTheBadTokenAndShowsTheError)
{
    const auto form = makeFormWithAdapterChosen();
    form->Memo1->setPlainText("before");
    const struct {
        QByteArray ip;
        const char* octetsAfter;
        const char* inMessage;
    } cases[] = {
        {"10.abc.0.1\r\n", "10.0.2.10", "abc"},
        {"10.1.2\r\n", "10.1.2.10", "ipAddress.dat"},
        {"", "192.0.2.10", "ipAddress.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip.toStdString());
        boxes.clear();
        form->ComboBox2->setCurrentIndex(192);
        form->ComboBox3->setCurrentIndex(0);
        form->ComboBox4->setCurrentIndex(2);
        form->ComboBox5->setCurrentIndex(10);
        canned("networkAdapterConfiguration", "ipAddress.dat", c.ip);
        chooseAdapter(*form, 1);
        EXPECT_EQ(octets(*form), c.octetsAfter);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style, 0x10u);
        EXPECT_EQ(boxes[0].caption, QString());
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(c.inMessage))) << boxes[0].text.toStdString();
        // The handler stopped before the description.
        EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("before"));
        // The error path must leave both flags at 1, the value they also have after a switch to
        // DHCP that succeeded.
        EXPECT_EQ(form->refreshFlag, 1);
        EXPECT_EQ(form->saveIndexFlag, 1);
    }
}

// Another adapter chosen whose configuration cannot be read whole: nothing
// is left to click that would act on the octets of the one shown before.
TEST_F(ConfigurationViewTest, AReadThatFailsLeavesNeitherEditingNorAChangeOn)
{
    for (const char* file : {"ipAddress.dat", "subnetMask.dat", "gateway.dat", "primaryDNS.dat", "dhcpEnabled.dat",
                             "networkAdapterConfiguration.dat"}) {
        SCOPED_TRACE(file);
        const auto form = makeFormWithAdapterChosen();
        // Confirms that editing and both buttons were on, so that finding them off after the
        // failed read proves a change.
        ASSERT_EQ(enabledPattern(*form), "0001");
        ASSERT_TRUE(form->Button1->isEnabled() && form->Button2->isEnabled());
        boxes.clear();
        const QString name = QLatin1String(file);
        const QByteArray saved = folder.readBytes("canned/networkAdapterConfiguration/" + name).value();
        QFile::remove(folder.path("canned/networkAdapterConfiguration/" + name));
        chooseAdapter(*form, 2);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(enabledPattern(*form), "0000");
        EXPECT_FALSE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button2->isEnabled());
        // The next read that succeeds gives them back.
        canned("networkAdapterConfiguration", name, saved);
        chooseAdapter(*form, 2);
        EXPECT_EQ(enabledPattern(*form), "0001");
        EXPECT_TRUE(form->Button1->isEnabled() && form->Button2->isEnabled());
    }
}

TEST_F(ConfigurationViewTest, MissingConfigurationFilesRaiseNamingTheFile)
{
    const auto form = makeFormWithAdapterChosen();
    // ipAddress.dat is not in this list; the bad address test checks that its name appears in the
    // message.
    for (const char* file :
         {"subnetMask.dat", "gateway.dat", "primaryDNS.dat", "dhcpEnabled.dat", "networkAdapterConfiguration.dat"}) {
        SCOPED_TRACE(file);
        boxes.clear();
        const QString name = QLatin1String(file);
        const QByteArray saved = folder.readBytes("canned/networkAdapterConfiguration/" + name).value();
        QFile::remove(folder.path("canned/networkAdapterConfiguration/" + name));
        // Removes the working copy too, so that a file left by an earlier choice cannot stand in
        // for the missing one.
        QFile::remove(folder.path("work/data/" + name));
        chooseAdapter(*form, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(name)) << boxes[0].text.toStdString();
        // Put back so that the next turn lacks only its own file.
        canned("networkAdapterConfiguration", name, saved);
    }
    // An empty gateway file has no first line: an error, not "no gateway".
    boxes.clear();
    canned("networkAdapterConfiguration", "gateway.dat", QByteArray());
    chooseAdapter(*form, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("gateway.dat"));
}
