// The real message box, not the recording seam: what a person sees.
#include "window_fixture.h"

#include "widgets/message_box.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

struct ShownBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows a box on the real screen and reads it while it is open.
ShownBox showAndRead(const QString& text, const QString& caption, unsigned style)
{
    const MessageBoxHandler recorder = setMessageBoxHandler({});
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown = {box->windowTitle(), box->text(), box->textFormat(), box->icon()};
        box->accept();
    });
    showMessageBox(nullptr, text, caption, style);
    setMessageBoxHandler(recorder);
    return shown;
}

} // namespace

using MessageBoxTest = WindowTest;

TEST_F(MessageBoxTest, TextsFromFilesAreShownAsTheyAreNeverAsMarkup)
{
    const QString text = QStringLiteral("「<b>1</b>」は有効な整数ではありません");
    const ShownBox shown = showAndRead(text, QStringLiteral("エラー"), 0x1010);
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.title, QStringLiteral("エラー"));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

// Emptying the title is X11's business: on a platform without an X11
// connection (offscreen here, Wayland on a desktop) the box shows as it is.
TEST_F(MessageBoxTest, AnEmptyCaptionShowsTheBoxWithoutAnX11Connection)
{
    const QString text = QStringLiteral("ファイル work/data/lastTimeNetworkAdapterList.dat を開けません");
    const ShownBox shown = showAndRead(text, QString(), 0x1010);
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}

TEST_F(MessageBoxTest, StyleBitsChooseTheIcon)
{
    const struct {
        unsigned style;
        QMessageBox::Icon icon;
    } cases[] = {{0x1010, QMessageBox::Critical},
                 {0x1030, QMessageBox::Warning},
                 {0x1040, QMessageBox::Information},
                 {0x1000, QMessageBox::NoIcon}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(showAndRead(QStringLiteral("x"), QStringLiteral("情報"), c.style).icon, c.icon);
    }
}
