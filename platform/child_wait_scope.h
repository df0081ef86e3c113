#pragma once

#include <functional>
#include <memory>

// What the application does while a child process is waited for in its
// event loop (runProcessAndWait, StartedProcess::wait in the application's
// thread): while a ChildWaitScope lives, each such wait makes whileWaiting()
// when it begins and drops what it made when it ends. The window holds one
// for the time of each script run, to drop input and show a busy cursor.
// Scopes nest; the innermost is in place. Not for use across threads.
class ChildWaitScope {
public:
    using WhileWaiting = std::function<std::shared_ptr<void>()>;

    explicit ChildWaitScope(WhileWaiting whileWaiting);
    ~ChildWaitScope();
    ChildWaitScope(const ChildWaitScope&) = delete;
    ChildWaitScope& operator=(const ChildWaitScope&) = delete;

private:
    WhileWaiting whileWaiting_;
    ChildWaitScope* outer_;
    friend std::shared_ptr<void> enterChildWait();
};

// For the waits themselves: what the innermost scope makes, or nothing.
std::shared_ptr<void> enterChildWait();
