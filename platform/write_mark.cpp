/*
 * Uses a file's modification time as a flag: markUnwritten sets it, stillUnwritten compares it,
 * and both first require a regular file by lstat.
 */
#include "platform/write_mark.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr time_t markSeconds = 1;

bool isRegularFile(const QByteArray& path, struct stat& status)
{
    return lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool markUnwritten(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status = {};
    if (!isRegularFile(encoded, status)) {
        return false;
    }
    // The access time is left alone; only the modification time tells.
    const timespec times[2] = {{0, UTIME_OMIT}, {markSeconds, 0}};
    // Matches the lstat check: if a link took the file's place in between, its target keeps its
    // own time.
    return utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool stillUnwritten(const QString& path)
{
    struct stat status = {};
    if (!isRegularFile(QFile::encodeName(path), status)) {
        return false;
    }
    // The nanoseconds count too, so 1.5 s is not the mark.
    return status.st_mtim.tv_sec == markSeconds && status.st_mtim.tv_nsec == 0;
}
