/*
 * Builds candidate paths in a fixed order and returns the first that is a file with execute
 * permission. Nothing is started or cached here, so each call looks at the disk anew.
 */
#include "platform/program_lookup.h"

#include <QFileInfo>

namespace {

// The kernel's link to the running binary gives the folder, so neither argv[0] nor the current
// directory matters.
QString ownExecutableDirectory()
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // Folders often carry the execute bit too, hence the isFile test.
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findProgram(const QString& program)
{
    if (program.isEmpty()) {
        return {};
    }
    if (program.startsWith(u'/')) {
        return isExecutableFile(program) ? program : QString();
    }
    const QString besideTool = ownExecutableDirectory() + u'/' + program;
    if (isExecutableFile(besideTool)) {
        return besideTool;
    }
    if (program.contains(u'/')) {
        return {};
    }
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& directory : path.split(u':')) {
        // An empty or relative PATH entry would search the current directory.
        if (!directory.startsWith(u'/')) {
            continue;
        }
        const QString candidate = directory + u'/' + program;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}
