#pragma once

// The application's name and window icon. Needs the QApplication to exist.
void setApplicationIdentity();

// Creates the main window, runs the message loop until the main window
// closes and returns 0. Any error before or while the window is first shown
// is given to the standard error display and ends the tool. Needs the
// QApplication to exist.
int startTool();
