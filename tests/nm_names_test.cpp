// NetworkManager's device states are named twice: for the programs in
// work/programs/nm_names.h and for the scripts in work/nm_facts.sh (the
// states they act on, and a name for each in the description). Both must
// say the same: every state the programs know is one the scripts name.
#include "work/programs/nm_names.h"

#include "shell_assignments.h"

#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

TEST(DeviceStates, TheScriptsActOnTheStatesTheProgramsName)
{
    QMap<QString, QString> named;
    const QMap<QString, QString> table = shellAssignments(QStringLiteral(TOLVARA_SOURCE_DIR "/work/nm_facts.sh"));
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (entry.key().startsWith(QLatin1String("DEVICE_"))) {
            named.insert(entry.key(), entry.value());
        }
    }
    const QMap<QString, QString> expected = {
        {QStringLiteral("DEVICE_UNMANAGED"), QString::number(nm::stateUnmanaged)},
        {QStringLiteral("DEVICE_ACTIVATED"), QString::number(nm::stateActivated)},
    };
    EXPECT_EQ(named, expected);
}

TEST(DeviceStates, EveryStateTheProgramsKnowHasANameInTheDescription)
{
    for (const std::uint32_t state :
         {nm::stateUnmanaged, nm::stateUnavailable, nm::stateDisconnected, nm::statePrepare, nm::stateConfig,
          nm::stateNeedAuth, nm::stateIpConfig, nm::stateIpCheck, nm::stateSecondaries, nm::stateActivated,
          nm::stateDeactivating, nm::stateFailed}) {
        QProcess shell;
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral(". \"$1\" && state_label \"$2 (state)\" && printf '%s' \"$state_text\""),
                     QStringLiteral("sh"), QStringLiteral(TOLVARA_SOURCE_DIR "/work/nm_facts.sh"),
                     QString::number(state)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        const QString name = QString::fromUtf8(shell.readAllStandardOutput());
        EXPECT_FALSE(name.isEmpty()) << state;
        EXPECT_NE(name, QStringLiteral("不明")) << state;
    }
}
