#pragma once

// Small helpers shared by the end-to-end journeys and the benchmark, both of
// which drive the real window inside the sandbox's host namespace.
#include "window/Unit1.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The trimmed standard output of a command.
inline QString commandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The device's first IPv4 address with prefix, as the kernel has it.
inline QString kernelAddress(const QString& device)
{
    const QString out = commandOutput("ip", {"-o", "-4", "addr", "show", "dev", device});
    const QRegularExpressionMatch match = QRegularExpression(R"(inet (\S+))").match(out);
    return match.hasMatch() ? match.captured(1) : QString();
}

inline QString profileUuid(const QString& device)
{
    return commandOutput("nmcli", {"-g", "GENERAL.CON-UUID", "device", "show", device});
}

// One field of the profile the device runs.
inline QString profileField(const QString& device, const QString& field)
{
    return commandOutput("nmcli", {"-g", field, "connection", "show", profileUuid(device)});
}

// Chooses, as a person would, the adapter whose list entry starts with device.
// Returns false when the list has no such adapter.
inline bool chooseAdapterByDevice(TForm1& form, const QString& device)
{
    for (int i = 1; i < form.ComboBox1->count(); ++i) {
        if (form.ComboBox1->itemText(i).startsWith(device + u' ')) {
            form.ComboBox1->setCurrentIndex(i);
            emit form.ComboBox1->activated(i);
            return true;
        }
    }
    return false;
}
