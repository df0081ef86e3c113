#include "bridge/script_runner.h"

#include "bridge/exchange_file.h"
#include "bridge/script_contract.h"
#include "bridge/script_log.h"
#include "platform/file_system.h"
#include "platform/process.h"

#include <csignal>
#include <utility>

namespace {

// The status a script ended by the tool is logged with: its group was sent
// SIGKILL in the end.
constexpr int endedStatus = 128 + SIGKILL;

// Puts the remembered directory back however the run ends: the caller keeps
// running and resolves every exchange path against it.
class CurrentDirectoryRestorer {
public:
    CurrentDirectoryRestorer() : saved_(currentDirectory()) { }
    ~CurrentDirectoryRestorer() { setCurrentDirectory(saved_); }
    CurrentDirectoryRestorer(const CurrentDirectoryRestorer&) = delete;
    CurrentDirectoryRestorer& operator=(const CurrentDirectoryRestorer&) = delete;

private:
    QString saved_;
};

std::chrono::milliseconds& timeLimit()
{
    static std::chrono::milliseconds limit = defaultProcessTimeLimit;
    return limit;
}

} // namespace

std::chrono::milliseconds adapterScriptTimeLimit()
{
    return timeLimit();
}

void setAdapterScriptTimeLimit(std::chrono::milliseconds limit)
{
    timeLimit() = limit;
}

namespace {

// A child inherits the directory it is started in: only the start needs to
// run in work/.
StartedProcess startInWorkDirectory(const QStringList& arguments, ChildErrorOutput errors = ChildErrorOutput::Inherited)
{
    const CurrentDirectoryRestorer restorer;
    setCurrentDirectory(ScriptContract::workDirectory);
    writeExchangeLine(ScriptContract::executeFlag, QStringLiteral("true"));
    return startProcess(arguments, timeLimit(), errors);
}

} // namespace

StartedAdapterScript::StartedAdapterScript(QString fileName, StartedProcess process) :
    fileName_(std::move(fileName)), process_(std::move(process))
{
}

int StartedAdapterScript::wait()
{
    int status = 0;
    try {
        status = process_.wait();
    } catch (...) {
        // The script outlived its bound and was ended: what it said until
        // then is why it hung, and goes to the log before the error box.
        logScriptReasons(fileName_, endedStatus, process_.keptErrorOutput());
        throw;
    }
    logScriptReasons(fileName_, status, process_.keptErrorOutput());
    return status;
}

StartedAdapterScript startAdapterScript(AdapterScript script)
{
    const AdapterScriptFiles& files = adapterScriptFiles(script);
    QStringList leaves;
    for (const Exchange file : files.leaves) {
        leaves.append(exchangePath(file));
    }
    discardExchangeFiles(leaves);
    return {files.fileName, startInWorkDirectory({QStringLiteral("wscript"), files.fileName}, ChildErrorOutput::Kept)};
}

void runAdapterScript(AdapterScript script)
{
    startAdapterScript(script).wait();
}

void runInWorkDirectory(const QStringList& arguments)
{
    startInWorkDirectory(arguments).wait();
}
