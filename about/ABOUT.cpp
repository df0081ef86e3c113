/*
 * Builds a small modal dialog once, in the constructor, at fixed pixel positions. Each show passes
 * through setVisible, which places the box before QDialog displays it. A click on the button runs
 * OKButtonClick, which ends the dialog as accepted, while keyPressEvent sees key presses first and
 * hands on those it does not swallow.
 */
#include "about/ABOUT.h"

#include "widgets/app_font.h"
#include "widgets/fixed_label.h"
#include "widgets/screen_centre.h"
#include "widgets/slot_guard.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#ifndef TOLVARA_VERSION
// Must stay a string literal: it is joined to "Version " at compile time.
#define TOLVARA_VERSION "0.0.0.0"
#endif

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("本アプリケーションについて"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(applicationFont(11));
    setFixedSize(329, 256);
    setModal(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Equal side margins: 24 + 281 + 24 = 329, the dialog's width; the button below is centred
    // likewise, 127 + 75 + 127.
    Panel1->setGeometry(24, 24, 281, 161);
    // An outer lowered and an inner raised edge: an etched frame.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 64, 64);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/icons/tolvara-64.png")));
    ProgramIcon->setScaledContents(true);

    ProductName = makeFixedLabel(Panel1, "ProductName", QStringLiteral("Tolvara"), {88, 16, 165, 17});
    // A changed copy of the label's own font keeps its family and size.
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    Version = makeFixedLabel(Panel1, "Version", QStringLiteral("Version " TOLVARA_VERSION), {88, 40, 84, 17});
    Copyright = makeFixedLabel(Panel1, "Copyright", QStringLiteral("© 2026 Tolvara developers"), {82, 88, 117, 17});

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(127, 210, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { OKButtonClick(this); }); });
}

void TAboutBox::setVisible(bool visible)
{
    // Centred on the screen, not over the main window as dialogs are by default.
    if (visible) {
        centreOnScreen(*this);
    }
    QDialog::setVisible(visible);
}

void TAboutBox::OKButtonClick(QObject* /*sender*/)
{
    // Hides the box without deleting it, so the same object can be shown again.
    done(QDialog::Accepted);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // The box has no cancel button, so Esc closes nothing.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps the key from QDialog, whose handler would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
