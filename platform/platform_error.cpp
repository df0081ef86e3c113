#include "platform/platform_error.h"

PlatformError::PlatformError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}
