#pragma once

#include <QString>
#include <QStringList>

// The four adapter scripts in work/.
enum class AdapterScript { AdapterList, Configuration, StaticAddress, AutomaticAddress };

// What the tool knows of a script: its file in work/, the exchange files it
// reads and the ones it leaves for the tool (paths relative to the start
// folder). The scripts name the same files themselves (work/*.vbs, with the
// result words in work/script_common.sh); tests/script_table_test.cpp runs
// each script and compares what it leaves with this table.
struct AdapterScriptFiles {
    QString fileName;
    QStringList reads;
    QStringList leaves;
};

const AdapterScriptFiles& adapterScriptFiles(AdapterScript script);
