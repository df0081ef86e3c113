/*
 * Shows a message through the installed handler or, without one, as a modal box with a single OK
 * button. Both routes take the same request, and the handler lives in a function-local static.
 */
#include "platform/message_box.h"

#include <QMessageBox>

namespace {

MessageBoxHandler& installedHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon iconForStyle(unsigned style)
{
    // The icon is a number in bits 4 to 7, not a set of flags, so the whole field is compared:
    // 0x31 gives 0x30, a warning.
    switch (style & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showOnScreen(const MessageBoxRequest& request)
{
    QMessageBox box(iconForStyle(request.style), request.caption, request.text, QMessageBox::Ok,
                    request.owner);
    // Window modality blocks only the owner's side, so a box without an owner blocks the whole
    // application instead.
    box.setWindowModality((request.style & MessageBoxStyle::SystemModal) != 0 || request.owner == nullptr
                              ? Qt::ApplicationModal
                              : Qt::WindowModal);
    box.exec();
    return MessageBoxResultOk;
}

} // namespace

int showMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style)
{
    const MessageBoxRequest request{owner, text, caption, style};
    if (installedHandler()) {
        return installedHandler()(request);
    }
    return showOnScreen(request);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}
