/*
 * Thin wrappers over Qt's directory calls; relative paths resolve against the current directory,
 * which setCurrentDirectory moves for the whole process.
 */
#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>

QString currentDirectory()
{
    return QDir::currentPath();
}

bool setCurrentDirectory(const QString& path)
{
    return QDir::setCurrent(path);
}

bool pathExists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool createDirectory(const QString& path)
{
    return QDir().mkdir(path);
}
