/*
 * Clicks Button1 to set a chosen address and follows what comes of it. A test cans the adapter's
 * configuration and the enableStatic result, builds a form with adapter 1 chosen, changes octets
 * and clicks; the outcome is read from the script runs, the address handed over, the octets shown
 * and the recorded boxes. On a failure word the old state comes back, by a second enableStatic if
 * the adapter was static and by enableDHCP if it was automatic.
 */
#include "window_fixture.h"

#include <QComboBox>
#include <QPushButton>

namespace {
const QString changed = QStringLiteral("指定のIPアドレスに変更しました。");
const QString notChanged = QStringLiteral("指定のIPアドレスに変更できませんでした。");
} // namespace

using StaticChangeTest = WindowTest;

TEST_F(StaticChangeTest, SuccessFromAutomaticKeepsTheChosenOctetsAndEnablesAutomatic)
{
    // The last argument becomes dhcpEnabled.dat: 有効 means automatic, so Button2 is disabled below.
    cannedConfiguration("192.0.2.50\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.1\r\n", "有効\r\n");
    const auto form = makeFormWithAdapterChosen();
    ASSERT_FALSE(form->Button2->isEnabled());
    // After the change the script reports static; its address must not overwrite the selectors.
    cannedConfiguration("192.0.2.99\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.1\r\n", "無効\r\n");
    form->ComboBox5->setCurrentIndex(25);
    form->Button1->click();

    EXPECT_EQ(given("enableStatic", 1), QByteArray("192.0.2.25\r\n"));
    // The run log was emptied once the adapter was chosen, so these are the runs of the click
    // alone: the change, then a fresh read of the configuration.
    EXPECT_EQ(runs(), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    EXPECT_EQ(octets(*form), "192.0.2.25");
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("1\r\n"));
    EXPECT_TRUE(onlyBox(changed, QStringLiteral("情報"), 0x1040u));
    EXPECT_EQ(boxes[0].owner, form.get());
    EXPECT_EQ(form->loadAddressFlag, 1);
    EXPECT_EQ(form->saveIndexFlag, 1);
}

TEST_F(StaticChangeTest, FailureWhileStaticPutsTheOldAddressBack)
{
    // The old address as the script wrote it, mark and second line included.
    const QByteArray oldAddress = "\xEF\xBB\xBF"
                                  "192.0.2.10\r\nfe80::1\r\n";
    // Replaces one file of the fixture's default configuration; dhcpEnabled.dat stays 無効, so the
    // adapter is static.
    canned("networkAdapterConfiguration", "ipAddress.dat", oldAddress);
    // Canned for both runs, so restoring the address fails as well and must still bring no second
    // box.
    cannedResult("enableStatic", "失敗\r\n");
    const auto form = makeFormWithAdapterChosen();
    ASSERT_TRUE(form->Button2->isEnabled());
    form->ComboBox5->setCurrentIndex(77);
    form->Button1->click();

    EXPECT_EQ(runs(), QStringList({"enableStatic", "enableStatic"}));
    EXPECT_EQ(given("enableStatic", 1), QByteArray("192.0.2.77\r\n"));
    EXPECT_EQ(given("enableStatic", 2), oldAddress);
    EXPECT_EQ(data("staticIPAddress.dat"), oldAddress);
    EXPECT_EQ(octets(*form), "192.0.2.10");
    EXPECT_TRUE(onlyBox(notChanged, QStringLiteral("エラー"), 0x1010u));
}

TEST_F(StaticChangeTest, FailureWhileAutomaticSwitchesBackToAutomatic)
{
    cannedConfiguration("192.0.2.50\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.1\r\n", "有効\r\n");
    // A bare line end is neither the success word nor an empty file, and is handled as a failed
    // change.
    cannedResult("enableStatic", "\r\n");
    const auto form = makeFormWithAdapterChosen();
    form->ComboBox5->setCurrentIndex(7);
    form->Button1->click();

    EXPECT_EQ(runs(), QStringList({"enableStatic", "enableDHCP"}));
    EXPECT_EQ(given("enableStatic", 1), QByteArray("192.0.2.7\r\n"));
    EXPECT_EQ(octets(*form), "192.0.2.50");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, notChanged);
}

TEST_F(StaticChangeTest, AnOctetThatSelectsNothingIsWrittenAsMinusOne)
{
    cannedResult("enableStatic", "失敗\r\n");
    const auto form = makeFormWithAdapterChosen();
    // Index -1 is a combo box with nothing selected; it reaches the file as it is, giving
    // 192.0.-1.0.
    form->ComboBox4->setCurrentIndex(-1);
    form->ComboBox5->setCurrentIndex(0);
    form->Button1->click();
    EXPECT_EQ(given("enableStatic", 1), QByteArray("192.0.-1.0\r\n"));
}

TEST_F(StaticChangeTest, AMissingOrEmptyResultIsShownAndTheWindowStaysUsable)
{
    const auto form = makeFormWithAdapterChosen();
    // No result, unlike a failure word, starts no restoring run: one script run and a box that
    // names the file.
    for (const std::optional<QByteArray>& result :
         {std::optional<QByteArray>(QByteArray()), std::optional<QByteArray>()}) {
        SCOPED_TRACE(result ? "empty" : "missing");
        boxes.clear();
        clearRuns();
        // Both copies go: the one in work/data and the canned one that the script would copy there
        // again.
        QFile::remove(folder.path("work/data/enableStatic.dat"));
        QFile::remove(folder.path("canned/enableStatic/enableStatic.dat"));
        if (result) {
            cannedResult("enableStatic", *result);
        }
        form->Button1->click();
        EXPECT_EQ(runs(), QStringList({"enableStatic"}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].style, 0x10u);
        EXPECT_TRUE(boxes[0].text.contains("enableStatic.dat")) << boxes[0].text.toStdString();
    }
    cannedResult("enableStatic", "成功\r\n");
    boxes.clear();
    form->Button1->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, changed);
}
