#pragma once

class QWidget;

// Moves a top-level window so that it stands at the centre of its screen's
// available area, whatever window owns it.
void centreOnScreen(QWidget& window);
