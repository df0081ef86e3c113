#pragma once

// Command lines written as one text, as the tests and the benchmark write
// them: the tool itself passes its arguments as a list.

#include "platform/process.h"

#include <QString>
#include <QStringList>

#include <chrono>

// Splits a command line into arguments the way Windows programs do: blanks
// separate, double quotes group (and are removed), two quotes inside a quoted
// run stand for one quote, a backslash run before a quote halves.
inline QStringList splitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype length = commandLine.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = commandLine.at(i);
        if (c == u'\\') {
            qsizetype slashes = 0;
            while (i < length && commandLine.at(i) == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < length && commandLine.at(i) == u'"') {
                current.append(QString(slashes / 2, u'\\'));
                if (slashes % 2 == 1) {
                    current.append(u'"');
                } else {
                    inQuotes = !inQuotes;
                }
            } else {
                current.append(QString(slashes, u'\\'));
                --i;
            }
            inArgument = true;
        } else if (c == u'"') {
            if (inQuotes && i + 1 < length && commandLine.at(i + 1) == u'"') {
                current.append(u'"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            inArgument = true;
        } else if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

// runProcessAndWait for a command line that comes as text, split by
// splitCommandLine.
inline int runProcessAndWait(const QString& commandLine, std::chrono::milliseconds timeLimit = defaultProcessTimeLimit)
{
    return runProcessAndWait(splitCommandLine(commandLine), timeLimit);
}
