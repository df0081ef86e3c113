/*
 * Centres a window by its frame, title bar included, so the content alone sits slightly off
 * centre; without a screen it stays put.
 */
#include "widgets/screen_centre.h"

#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
