#include "widgets/busy_while_script_runs.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTimer>

#include <chrono>

namespace {

// Swallows what a person does to the application's windows while a child
// runs; everything else (painting, the window manager's pings and close
// requests, timers) goes on.
class UserInputDiscarder : public QObject {
public:
    UserInputDiscarder() { QCoreApplication::instance()->installEventFilter(this); }
    ~UserInputDiscarder() override { QCoreApplication::instance()->removeEventFilter(this); }
    UserInputDiscarder(const UserInputDiscarder&) = delete;
    UserInputDiscarder& operator=(const UserInputDiscarder&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop: return true;
        default: return false;
        }
    }
};

// Shows the busy cursor once a child has run long enough to be noticed.
class BusyCursor {
public:
    BusyCursor()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            shown_ = true;
        });
        timer_.start(busyCursorDelay);
    }
    ~BusyCursor()
    {
        if (shown_) {
            QApplication::restoreOverrideCursor();
        }
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    static constexpr std::chrono::milliseconds busyCursorDelay{400};
    QTimer timer_;
    bool shown_ = false;
};

// Both, for one wait.
struct BusyWhileScriptRuns {
    UserInputDiscarder discarder;
    BusyCursor cursor;
};

} // namespace

std::shared_ptr<void> busyWhileScriptRuns()
{
    return std::make_shared<BusyWhileScriptRuns>();
}
