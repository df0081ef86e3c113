/*
 * Stores each message twice, as UTF-8 for what() and as a QString for message(); an empty where
 * drops the brackets too.
 */
#include "platform/platform_error.h"

void raiseIndexOutOfRange(qsizetype index, const QString& where)
{
    const QString origin = where.isEmpty() ? QString() : QStringLiteral("（%1）").arg(where);
    throw PlatformError(QStringLiteral("リストのインデックス %1 が範囲を超えています%2").arg(index).arg(origin));
}

PlatformError::PlatformError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) { }
