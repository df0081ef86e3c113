#include "window_fixture.h"

#include "app/startup.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using StartupTest = WindowTest;

TEST_F(StartupTest, AnErrorDuringConstructionIsShownAndEndsTheTool)
{
    rememberAdapters("lan0\r\n", "1\r\n");
    // The remembered index stays while the list it belongs to is gone, so the start has a file it
    // cannot read.
    QFile::remove(folder.path("work/data/lastTimeNetworkAdapterList.dat"));
    // The start returns 0 even here, so the recorded box is the sign of the failure.
    EXPECT_EQ(startTool(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].caption, QString());
    EXPECT_EQ(boxes[0].style, 0x10u);
    EXPECT_TRUE(boxes[0].text.contains("lastTimeNetworkAdapterList.dat")) << boxes[0].text.toStdString();
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
}

TEST_F(StartupTest, TheWindowOpensLaidOutWithItsTextsAndOnlyTheAdapterListOn)
{
    const auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tolvara"));
    EXPECT_EQ(form->centralWidget()->size(), QSize(739, 411));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("ネットワークアダブタの選択："));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("選択したネットワークアダブタのプロパティ："));
    EXPECT_EQ(form->GroupBox1->title(), QStringLiteral("IPアドレスの設定"));
    EXPECT_EQ(form->ComboBox1->geometry(), QRect(26, 40, 687, 25));
    EXPECT_EQ(form->GroupBox1->geometry(), QRect(26, 90, 687, 87));
    EXPECT_EQ(form->Memo1->geometry(), QRect(26, 224, 687, 161));
    EXPECT_EQ(form->Button1->geometry(), QRect(339, 32, 86, 33));
    EXPECT_EQ(form->Button2->geometry(), QRect(579, 32, 86, 33));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("変更"));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("自動取得"));
    EXPECT_EQ(form->ComboBox1->itemText(0), QStringLiteral("＜未選択＞"));
    for (QComboBox* octet : {form->ComboBox2, form->ComboBox3, form->ComboBox4, form->ComboBox5}) {
        EXPECT_EQ(octet->count(), 256);
        EXPECT_EQ(octet->itemText(255), QStringLiteral("255"));
        EXPECT_EQ(octet->currentIndex(), 0);
        EXPECT_FALSE(octet->isEnabled());
        EXPECT_EQ(octet->font().pixelSize(), 16);
    }
    EXPECT_EQ(form->Button1->font().pixelSize(), 13);
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_FALSE(form->Memo1->isEnabled());
    EXPECT_TRUE(form->Memo1->isReadOnly());
    // Tab walks the octets left to right.
    form->show();
    for (QComboBox* octet : {form->ComboBox2, form->ComboBox3, form->ComboBox4, form->ComboBox5}) {
        octet->setEnabled(true);
    }
    form->ComboBox2->setFocus();
    QApplication::processEvents();
    QStringList order;
    for (int step = 0; step < 4; ++step) {
        order.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5"}));
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox5", "Button1", "Button2", "Memo1", "Label1",
                             "GroupBox1", "N1", "N2", "N3", "N4"}) {
        EXPECT_NE(form->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    }
}

TEST_F(StartupTest, EveryTextFitsItsControlAndEveryControlItsParent)
{
    const auto form = makeForm();
    form->show();
    QApplication::processEvents();
    for (const QLabel* label : form->findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    }
    for (const QPushButton* button : form->findChildren<QPushButton*>()) {
        // Compares the bare text width, as a button's size hint also counts the style's padding.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->objectName().toStdString();
    }
    for (const QWidget* child : form->centralWidget()->findChildren<QWidget*>()) {
        // Drop-down popups are windows placed on the screen, not within a parent; hidden children
        // take no room.
        if (child->isWindow() || child->parentWidget() == nullptr || !child->isVisible()) {
            continue;
        }
        // Both rectangles are in the parent's coordinates: a control at 26 that is 687 wide ends
        // at 713, inside a parent 739 wide.
        EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
            << child->objectName().toStdString() << " leaves its parent";
    }
}

// What a screen reader is given for each control: the four octets can be told
// apart, and every control is named after what the window shows.
TEST_F(StartupTest, ControlsAreNamedForScreenReaders)
{
    const auto form = makeForm();
    // ComboBox1 and Memo1 are named after their labels without the closing colon, the buttons
    // after their own text.
    const struct {
        QWidget* widget;
        const char* name;
        const char* description;
    } cases[] = {
        {form->ComboBox1, "ネットワークアダブタの選択", "設定を表示・変更するネットワークアダプタ"},
        {form->ComboBox2, "第1オクテット", "IPアドレスの第1オクテット"},
        {form->ComboBox3, "第2オクテット", "IPアドレスの第2オクテット"},
        {form->ComboBox4, "第3オクテット", "IPアドレスの第3オクテット"},
        {form->ComboBox5, "第4オクテット", "IPアドレスの第4オクテット"},
        {form->Button1, "変更", "選択したIPアドレスに変更します"},
        {form->Button2, "自動取得", "IPアドレスを自動取得に切り換えます"},
        {form->Memo1, "選択したネットワークアダブタのプロパティ", ""},
    };
    for (const auto& c : cases) {
        // Qt owns the interface it returns, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(accessible, nullptr);
        SCOPED_TRACE(c.name);
        // Qt names a drop-down list after its current text on Linux, whatever
        // it is given: the description tells the lists apart there.
        if (qobject_cast<QComboBox*>(c.widget)) {
            EXPECT_EQ(c.widget->accessibleName(), QString::fromUtf8(c.name));
        } else {
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.name));
        }
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(c.description));
        // At start only the adapter list can be used.
        EXPECT_EQ(accessible->state().disabled, c.widget != form->ComboBox1);
    }
    // The buddy ties the visible label to the control it describes.
    EXPECT_EQ(form->Label1->buddy(), form->ComboBox1);
    EXPECT_EQ(form->Label5->buddy(), form->Memo1);
}
