#pragma once

#include <QString>

class QWidget;

// The application title, which captions the standard error display. The tool
// sets it to the empty text at start.
const QString& applicationTitle();
void setApplicationTitle(const QString& title);

// The standard error display: the message, an error icon and OK, captioned
// with the application title.
void showStandardError(QWidget* owner, const QString& message);

// Shows the exception being handled in the standard error display: a
// platform error with its message, anything else with the empty message.
// Only for use inside a catch block.
void showCurrentError(QWidget* owner);
