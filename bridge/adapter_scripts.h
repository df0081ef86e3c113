#pragma once

#include <QString>
#include <QStringList>

// The command lines of the four adapter scripts.
namespace ScriptCommands {
inline const QString adapterList = QStringLiteral("wscript networkAdapterList.vbs");
inline const QString configuration = QStringLiteral("wscript networkAdapterConfiguration.vbs");
inline const QString staticAddress = QStringLiteral("wscript enableStatic.vbs");
inline const QString automaticAddress = QStringLiteral("wscript enableDHCP.vbs");
} // namespace ScriptCommands

// The exchange files the script that a command line runs leaves behind
// (paths relative to the start directory); none for a command line that is
// not one of the four.
QStringList scriptOutputs(const QString& commandLine);
