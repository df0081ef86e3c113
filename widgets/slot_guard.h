#pragma once

#include "widgets/error_display.h"

#include <QWidget>

#include <utility>

// Runs a handler so that no exception crosses the Qt event loop: a platform
// error shows its message in the standard error display, any other error an
// empty message. The handler stops where it raised; the window stays open.
template <typename Handler>
void runGuarded(QWidget* owner, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        showCurrentError(owner);
    }
}
