#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// The reasons the adapter scripts give: a script that fails says why in a
// line on standard error, and the tool passes each line on under this
// category ("tolvara.script"), so that a terminal shows them and
// QT_LOGGING_RULES can silence them.
Q_DECLARE_LOGGING_CATEGORY(scriptLog)

// Logs what the script fileName wrote on standard error, a message per
// line, named by the script's file name: a notice ("notice: ...") as
// information, anything else as a warning. A script that ended with a
// status other than 0 and said nothing is logged as such.
void logScriptReasons(const QString& fileName, int status, const QByteArray& errorOutput);
