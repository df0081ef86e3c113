// The exit statuses the scripts tell failures by are one table, held twice:
// for the scripts in work/exit_statuses.sh and for the reader in
// work/programs/exit_status.h. Both must say the same, and the scripts'
// own status of a wait that ran out must be none of the programs'.
#include "work/programs/exit_status.h"

#include "shell_assignments.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

TEST(ExitStatus, TheScriptsAndTheReaderShareOneTable)
{
    const auto status = [](nm::Failure failure) { return QString::number(static_cast<int>(failure)); };
    const QMap<QString, QString> expected = {
        {QStringLiteral("FAILED"), status(nm::Failure::Other)},
        {QStringLiteral("USAGE"), status(nm::Failure::Usage)},
        {QStringLiteral("ACTIVATION_TIMED_OUT"), status(nm::Failure::ActivationTimedOut)},
        {QStringLiteral("ACTIVATION_FAILED"), status(nm::Failure::ActivationFailed)},
        {QStringLiteral("NOT_RUNNING"), status(nm::Failure::NotRunning)},
        {QStringLiteral("NOT_FOUND"), status(nm::Failure::NotFound)},
        {QStringLiteral("TIMED_OUT"), status(nm::Failure::TimedOut)},
    };
    QMap<QString, QString> table = shellAssignments(QStringLiteral(TOLVARA_SOURCE_DIR "/work/exit_statuses.sh"));
    // The scripts' own status: told apart from every program's.
    const QString stillChanging = table.take(QStringLiteral("STILL_CHANGING"));
    EXPECT_EQ(table, expected);
    EXPECT_FALSE(stillChanging.isEmpty());
    EXPECT_FALSE(QStringList(expected.values()).contains(stillChanging)) << stillChanging.toStdString();
}
