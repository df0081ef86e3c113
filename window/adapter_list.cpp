// Construction's adapter list and the remembered selection.
#include "window/Unit1.h"

#include "widgets/busy_while_script_runs.h"
#include "widgets/selector_index.h"
#include "bridge/exchange_file.h"
#include "bridge/script_contract.h"
#include "bridge/script_runner.h"
#include "bridge/text_compare.h"
#include "platform/child_wait_scope.h"
#include "platform/file_system.h"
#include "platform/integer_conversion.h"

#include <QComboBox>

namespace {

// Writes the index through a list another file was read into, so that it is
// written in that file's encoding (byte-order mark included), as the index
// file has always been after a first run or a changed list: scripts that
// read it expect no change of encoding between runs.
void writeIndexInEncodingOf(ExchangeFile& readList, int index)
{
    readList.setText(QString::number(index));
    readList.saveToFile(exchangePath(Exchange::SelectedIndex));
}

} // namespace

TForm1::StartedAdapterList TForm1::startAdapterList()
{
    // The data folder's absence marks a first run; the script writes into it.
    const bool firstRun = !pathExists(ScriptContract::dataDirectory);
    if (firstRun) {
        createDirectory(ScriptContract::dataDirectory);
    }
    return {firstRun, startAdapterScript(AdapterScript::AdapterList)};
}

void TForm1::loadAdapterList(StartedAdapterList& started)
{
    {
        const ChildWaitScope busy(busyWhileScriptRuns);
        started.script.wait();
    }
    if (started.firstRun) {
        loadAdapterListFirstRun();
    } else {
        loadAdapterListWithData();
    }
}

void TForm1::appendAdapters(const ExchangeFile& list)
{
    for (const QString& adapter : list.lines()) {
        ComboBox1->addItem(adapter);
    }
}

void TForm1::loadAdapterListWithData()
{
    const ExchangeFile adapters = ExchangeFile::read(exchangePath(Exchange::AdapterList));
    appendAdapters(adapters);
    const QString currentList = adapters.text();

    ExchangeFile lastTime = ExchangeFile::read(exchangePath(Exchange::LastTimeAdapterList));
    const QString lastList = lastTime.text();

    refreshFlag = 1;
    loadAddressFlag = 1;

    if (!sameText(lastList, currentList)) {
        // The adapters changed since the choice was made: forget it.
        ExchangeFile fresh;
        fresh.setText(currentList);
        fresh.saveToFile(exchangePath(Exchange::LastTimeAdapterList));
        writeIndexInEncodingOf(lastTime, ComboBox1->currentIndex());
        saveIndexFlag = 1;
        return;
    }

    const ExchangeFile remembered = ExchangeFile::read(exchangePath(Exchange::SelectedIndex));
    setSelectorIndex(ComboBox1, convertToInteger(remembered.line(0)));
    // The refresh must not write back the index it was just given.
    refreshSkipping({RefreshStep::SaveIndex});
}

void TForm1::loadAdapterListFirstRun()
{
    ExchangeFile adapters = ExchangeFile::read(exchangePath(Exchange::AdapterList));
    appendAdapters(adapters);
    adapters.saveToFile(exchangePath(Exchange::LastTimeAdapterList));
    writeIndexInEncodingOf(adapters, ComboBox1->currentIndex());
    saveIndexFlag = 1;
    refreshFlag = 1;
    loadAddressFlag = 1;
}
