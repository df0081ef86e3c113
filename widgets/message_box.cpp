#include "widgets/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

MessageBoxHandler& installedHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon iconForStyle(unsigned style)
{
    switch (style & MessageBoxStyle::IconMask) {
    case MessageBoxStyle::IconError: return QMessageBox::Critical;
    case MessageBoxStyle::IconQuestion: return QMessageBox::Question;
    case MessageBoxStyle::IconWarning: return QMessageBox::Warning;
    case MessageBoxStyle::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Qt's title formatting puts the application's name in place of an empty
// title; on X11 the box's own title properties are emptied again once its
// window exists, before it is shown.
void keepTitleEmpty(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers for X11 without a connection behind it.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, 0,
                        nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
}

int showOnScreen(const MessageBoxRequest& request)
{
    QMessageBox box(iconForStyle(request.style), request.caption, request.text, QMessageBox::Ok, request.owner);
    // Texts come from files and scripts: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality((request.style & MessageBoxStyle::SystemModal) != 0 || request.owner == nullptr
                              ? Qt::ApplicationModal
                              : Qt::WindowModal);
    if (request.caption.isEmpty()) {
        keepTitleEmpty(box);
    }
    box.exec();
    return MessageBoxResultOk;
}

int& openMessageBoxes()
{
    static int count = 0;
    return count;
}

// Counts a box for as long as it is open, however its showing ends.
class OpenMessageBox {
public:
    OpenMessageBox() { ++openMessageBoxes(); }
    ~OpenMessageBox() { --openMessageBoxes(); }
    OpenMessageBox(const OpenMessageBox&) = delete;
    OpenMessageBox& operator=(const OpenMessageBox&) = delete;
};

} // namespace

int showMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style)
{
    const MessageBoxRequest request{owner, text, caption, style};
    const OpenMessageBox open;
    if (installedHandler()) {
        return installedHandler()(request);
    }
    return showOnScreen(request);
}

bool messageBoxOpen()
{
    return openMessageBoxes() > 0;
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}
