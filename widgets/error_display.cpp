#include "widgets/error_display.h"

#include "platform/message_box.h"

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

void showStandardError(QWidget* owner, const QString& message)
{
    showMessageBox(owner, message, applicationTitle(), MessageBoxStyle::IconError | MessageBoxStyle::Ok);
}
