#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A temporary folder that is the current directory for the lifetime of the
// object; the previous current directory comes back afterwards.
class TemporaryWorkFolder {
public:
    TemporaryWorkFolder();
    ~TemporaryWorkFolder();
    TemporaryWorkFolder(const TemporaryWorkFolder&) = delete;
    TemporaryWorkFolder& operator=(const TemporaryWorkFolder&) = delete;

    QString path(const QString& relative = QString()) const;
    void writeBytes(const QString& relative, const QByteArray& bytes) const;
    // The file's bytes; nothing when it is not there.
    std::optional<QByteArray> readBytes(const QString& relative) const;
    bool exists(const QString& relative) const;
    void makeDirectory(const QString& relative) const;
    void writeScript(const QString& relative, const QByteArray& body) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};
