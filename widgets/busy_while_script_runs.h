#pragma once

#include <memory>

// What the person sees and may do while the window waits for a script: their
// input to the application's windows (clicks, keys, wheel, touch, drops) is
// dropped, not kept for later; painting, timers and the window system's
// requests go on; once the wait is long enough to be noticed the busy cursor
// shows. Made for each wait, ended with it.
std::shared_ptr<void> busyWhileScriptRuns();
