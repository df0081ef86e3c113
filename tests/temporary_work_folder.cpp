/*
 * Gives a test a fresh folder of its own as the current directory, with helpers to put files there
 * and read them back. Relative paths are resolved against that folder, not the current directory,
 * so they keep working if the test changes directory.
 */
#include "temporary_work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

TemporaryWorkFolder::TemporaryWorkFolder() : previous_(QDir::currentPath())
{
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
}

TemporaryWorkFolder::~TemporaryWorkFolder()
{
    // Leaves the folder before dir_, destroyed after this body, removes it.
    QDir::setCurrent(previous_);
}

QString TemporaryWorkFolder::path(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

void TemporaryWorkFolder::writeBytes(const QString& relative, const QByteArray& bytes) const
{
    // Missing parent folders are made first, so canned/NAME.2/file needs no step of its own.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + relative.toStdString());
    }
}

std::optional<QByteArray> TemporaryWorkFolder::readBytes(const QString& relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

bool TemporaryWorkFolder::exists(const QString& relative) const
{
    return QFile::exists(path(relative));
}

void TemporaryWorkFolder::makeDirectory(const QString& relative) const
{
    QDir().mkpath(path(relative));
}

void TemporaryWorkFolder::writeScript(const QString& relative, const QByteArray& body) const
{
    writeBytes(relative, body);
    // The owner's execute bit lets the script be started directly by its path.
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
