#pragma once

#include <QFile>

#include <sys/types.h>

// Whether a process still runs: one that was ended may stay a zombie until
// its new parent collects it, and that counts as ended.
inline bool stillRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    return close > 0 && fields.size() > close + 2 && fields.at(close + 2) != 'Z';
}
