// The exit statuses the scripts tell failures by are one table, held twice:
// for the scripts in work/exit_statuses.sh and for the reader in
// work/programs/exit_status.h. Both must say the same.
#include "work/programs/exit_status.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace {

// NAME=NUMBER lines of the shell's table.
QMap<QString, int> shellTable()
{
    QMap<QString, int> table;
    QFile file(QStringLiteral(TOLVARA_SOURCE_DIR "/work/exit_statuses.sh"));
    if (!file.open(QIODevice::ReadOnly)) {
        return table;
    }
    const QRegularExpression assignment(QStringLiteral("^([A-Z_]+)=([0-9]+)$"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = assignment.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            table.insert(match.captured(1), match.captured(2).toInt());
        }
    }
    return table;
}

} // namespace

TEST(ExitStatus, TheScriptsAndTheReaderShareOneTable)
{
    const QMap<QString, int> expected = {
        {QStringLiteral("FAILED"), static_cast<int>(nm::Failure::Other)},
        {QStringLiteral("USAGE"), static_cast<int>(nm::Failure::Usage)},
        {QStringLiteral("ACTIVATION_TIMED_OUT"), static_cast<int>(nm::Failure::ActivationTimedOut)},
        {QStringLiteral("ACTIVATION_FAILED"), static_cast<int>(nm::Failure::ActivationFailed)},
        {QStringLiteral("NOT_RUNNING"), static_cast<int>(nm::Failure::NotRunning)},
        {QStringLiteral("NOT_FOUND"), static_cast<int>(nm::Failure::NotFound)},
        {QStringLiteral("TIMED_OUT"), static_cast<int>(nm::Failure::TimedOut)},
    };
    EXPECT_EQ(shellTable(), expected);
}
