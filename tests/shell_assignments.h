#pragma once

// The NAME=VALUE lines of a shell file of work/ (names in capitals), by
// name: the scripts' copy of a table the C++ side holds too
// (exit_status_test.cpp, script_contract_test.cpp). Empty when the file
// cannot be read.
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>

inline QMap<QString, QString> shellAssignments(const QString& path)
{
    QMap<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return table;
    }
    const QRegularExpression assignment(QStringLiteral("^([A-Z_]+)=(.*)$"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = assignment.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            table.insert(match.captured(1), match.captured(2));
        }
    }
    return table;
}
