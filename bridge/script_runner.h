#pragma once

#include "bridge/script_contract.h"
#include "platform/process.h"

#include <QStringList>

#include <chrono>

// Runs one adapter script to its end: removes the exchange files that script
// leaves behind (so that a script that dies before writing them leaves no
// earlier run's outcome to be taken for its own), changes into work/ (a
// missing work/ is not an error), writes a fresh "true" to
// data/executeFlag.dat, starts "wscript FILE", changes back and waits. What
// the script says on standard error goes to the log (bridge/script_log.h).
// The directory is restored on every path; a flag that cannot be written, a
// process that cannot be created, or a script that outlives the time limit
// (ended with everything it started) raises PlatformError after that.
void runAdapterScript(AdapterScript script);

// An adapter script started by startAdapterScript, for the caller to wait
// for later. wait() raises as runAdapterScript does; once the script has
// ended, the reasons it gave on standard error go to the log.
class StartedAdapterScript {
public:
    StartedAdapterScript(QString fileName, StartedProcess process);
    int wait();

private:
    QString fileName_;
    StartedProcess process_;
};

// The same, started for the caller to wait for later: the directory is
// restored as soon as the script has started. Raises PlatformError when the
// flag cannot be written or the process cannot be created.
StartedAdapterScript startAdapterScript(AdapterScript script);

// The same for any program and its arguments (the tests' and the
// benchmark's own scripts), removing no exchange file.
void runInWorkDirectory(const QStringList& arguments);

// How long a script may run before it is ended; five minutes unless set,
// longer than any password prompt a change may wait for.
std::chrono::milliseconds adapterScriptTimeLimit();
void setAdapterScriptTimeLimit(std::chrono::milliseconds limit);
