#pragma once

#include <QString>

#include <functional>

class QWidget;

// Style bits of a message box, as the handlers pass them.
namespace MessageBoxStyle {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned SystemModal = 0x1000;
// The bits that choose the icon.
inline constexpr unsigned IconMask = 0xF0;
} // namespace MessageBoxStyle

// The button a closed message box reports.
inline constexpr int MessageBoxResultOk = 1;

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    unsigned style = 0;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a message box with an OK button and returns when the user closes it.
// System-modal boxes block the whole application.
int showMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned style);

// True while a message box (through the seam as well) waits for the person.
bool messageBoxOpen();

// Test seam: every box, the standard error display included, goes to handler
// instead of the screen. An empty handler restores the real boxes. Returns the
// handler that was in place.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
