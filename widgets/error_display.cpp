/*
 * Keeps one application title for the whole process and captions each error box with the title set
 * at that moment. An exception being handled is reduced to a message text before it reaches the
 * box.
 */
#include "widgets/error_display.h"

#include "widgets/message_box.h"
#include "platform/platform_error.h"

namespace {
QString& storedTitle()
{
    static QString title;
    return title;
}
} // namespace

const QString& applicationTitle()
{
    return storedTitle();
}

void setApplicationTitle(const QString& title)
{
    storedTitle() = title;
}

void showCurrentError(QWidget* owner)
{
    try {
        // Rethrows the exception in flight so that the clauses below can sort it by type; with
        // none in flight, this ends in std::terminate.
        throw;
    } catch (const PlatformError& error) {
        showStandardError(owner, error.message());
    } catch (...) {
        showStandardError(owner, QString());
    }
}

void showStandardError(QWidget* owner, const QString& message)
{
    showMessageBox(owner, message, applicationTitle(), MessageBoxStyle::IconError | MessageBoxStyle::Ok);
}
