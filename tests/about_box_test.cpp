/*
 * Checks the About box's look, keys, creation on demand and position, and the main form's menu.
 * Triggering N4 opens the box and does not return until it is closed. A test that opens it
 * therefore queues a zero timer first, and the timer's code runs while the box is open.
 */
#include "window_fixture.h"

#include "about/ABOUT.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// Sends key to the About box once it is open, then, if it is still open,
// closes it so that the test never blocks.
void pressWhenOpen(TAboutBox& box, Qt::Key key, bool& stayedOpen)
{
    // Queued rather than run now, because the box opens only in the caller's later trigger(). The
    // captured references stay valid since the caller is still inside that call when this runs.
    QTimer::singleShot(0, [&box, key, &stayedOpen] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &press);
        // Read before close(), which would hide the box in either case and lose the answer.
        stayedOpen = box.isVisible();
        if (stayedOpen) {
            box.close();
        }
    });
}
} // namespace

using AboutBoxTest = WindowTest;

TEST_F(AboutBoxTest, ControlsAndTexts)
{
    TAboutBox box;
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("本アプリケーションについて"));
    EXPECT_EQ(box.size(), QSize(329, 256));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Tolvara"));
    EXPECT_TRUE(box.ProductName->font().bold());
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version 1.0.0.0"));
    EXPECT_FALSE(box.Copyright->text().isEmpty());
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_EQ(box.Panel1->geometry(), QRect(24, 24, 281, 161));
    // An etched edge: outer lowered, inner raised.
    EXPECT_EQ(box.Panel1->frameShape(), QFrame::Box);
    EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 64, 64));
    ASSERT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_EQ(box.ProgramIcon->pixmap().size(), QSize(64, 64));
    EXPECT_TRUE(box.ProgramIcon->pixmap().hasAlphaChannel());
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(AboutBoxTest, EnterClosesEscDoesNotAndTheBoxIsTheSameEachTime)
{
    const auto form = makeForm();
    // Asking for the box already builds it, so the three openings below must reuse this one. The
    // child count of 1 after each pass shows that no second box appears.
    TAboutBox& box = *form->aboutBox();
    const struct {
        Qt::Key key;
        bool staysOpen;
    } cases[] = {{Qt::Key_Return, false}, {Qt::Key_Escape, true}, {Qt::Key_Enter, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        bool stayedOpen = false;
        pressWhenOpen(box, c.key, stayedOpen);
        form->N4->trigger();
        EXPECT_EQ(stayedOpen, c.staysOpen);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(form->findChildren<TAboutBox*>().size(), 1);
    }
}

TEST_F(AboutBoxTest, MenuTextsAndExit)
{
    const auto form = makeForm();
    EXPECT_EQ(form->N1->title(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(form->N2->text(), QStringLiteral("終了(&X)"));
    EXPECT_EQ(form->N3->title(), QStringLiteral("ヘルプ(&H)"));
    EXPECT_EQ(form->N4->text(), QStringLiteral("本アプリケーションについて(&A)"));
    form->show();
    ASSERT_TRUE(form->isVisible());
    form->N2->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AboutBoxTest, BuiltWhenFirstAskedFor)
{
    const auto form = makeForm();
    EXPECT_TRUE(form->findChildren<TAboutBox*>().isEmpty());
    // The box is looked up when the timer fires, as it does not exist yet when the timer is set.
    QTimer::singleShot(0, [&form] { form->findChild<TAboutBox*>()->accept(); });
    form->N4->trigger();
    EXPECT_EQ(form->findChildren<TAboutBox*>().size(), 1);
}

TEST_F(AboutBoxTest, OpensCentredOnTheScreenNotOverTheMainWindow)
{
    const auto form = makeForm();
    TAboutBox& box = *form->aboutBox();
    form->show();
    // With the form in the corner, a box centred over it would miss the screen's centre by far
    // more than the tolerance.
    form->move(0, 0);
    QPoint centre;
    QPoint screenCentre;
    // The position is taken while the box is open, then the box is closed so that trigger() can
    // return.
    QTimer::singleShot(0, [&] {
        centre = box.frameGeometry().center();
        screenCentre = box.screen()->availableGeometry().center();
        box.close();
    });
    form->N4->trigger();
    // The x and y distances are added: 2 and 2 pass, 3 and 2 do not.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 4) << centre.x() << "," << centre.y();
}
