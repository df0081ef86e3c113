#pragma once

#include <QString>

class QWidget;

// How an action ended, as the box that tells the person says it.
enum class Outcome {
    Done, // "情報", information icon
    Failed, // "エラー", error icon
    Warning, // "警告", warning icon
};

// Shows the outcome of a change in a system-modal box owned by the window,
// captioned and marked as the outcome calls for, and waits for the person.
void showOutcome(QWidget* owner, Outcome outcome, const QString& text);
