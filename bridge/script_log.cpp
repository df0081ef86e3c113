#include "bridge/script_log.h"

#include <QStringList>

Q_LOGGING_CATEGORY(scriptLog, "tolvara.script", QtInfoMsg)

namespace {

const QString noticeMark = QStringLiteral("notice: ");

// The line as the log shows it: led by the script's name, which the
// scripts write themselves and the shell's own errors may lack.
QString namedLine(const QString& fileName, const QString& line)
{
    const QString prefix = fileName + QStringLiteral(": ");
    return line.startsWith(prefix) ? line : prefix + line;
}

} // namespace

void logScriptReasons(const QString& fileName, int status, const QByteArray& errorOutput)
{
    bool said = false;
    const QStringList lines = QString::fromUtf8(errorOutput).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        said = true;
        const QString named = namedLine(fileName, line);
        if (named.mid(fileName.size() + 2).startsWith(noticeMark)) {
            qCInfo(scriptLog).noquote() << named;
        } else {
            qCWarning(scriptLog).noquote() << named;
        }
    }
    if (status != 0 && !said) {
        qCWarning(scriptLog).noquote()
            << QStringLiteral("%1: ended with status %2 and gave no reason").arg(fileName).arg(status);
    }
}
