// The window while an adapter script runs: it keeps painting and answering
// the window system, takes no input, and a script that never ends is ended.
#include "window_fixture.h"

#include "bridge/script_runner.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// A configuration script that marks while it runs and takes its time.
QByteArray slowScript(const QByteArray& name, const QByteArray& seconds)
{
    return "name=" + name + "\n: > ../running\nsleep " + seconds + "\nrm -f ../running\n" +
           "printf '%s\\n' \"$name\" >> ../runs.log\n" + "cp -R ../canned/" + name + "/. data/ 2>/dev/null\n";
}

// Restores the script time limit however a test ends.
class ScriptTimeLimit {
public:
    explicit ScriptTimeLimit(std::chrono::milliseconds limit) : saved_(adapterScriptTimeLimit())
    {
        setAdapterScriptTimeLimit(limit);
    }
    ~ScriptTimeLimit() { setAdapterScriptTimeLimit(saved_); }

private:
    std::chrono::milliseconds saved_;
};

void clickByEvents(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// A process that was ended may stay a zombie until its new parent collects it.
bool stillRunning(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    return close > 0 && fields.size() > close + 2 && fields.at(close + 2) != 'Z';
}

} // namespace

class ScriptWaitTest : public WindowTest {};

TEST_F(ScriptWaitTest, TheWindowPaintsButTakesNoInputWhileAScriptRuns)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    folder.writeScript("work/networkAdapterConfiguration.vbs", slowScript("networkAdapterConfiguration", "1.5"));
    bool timerRanDuringTheScript = false;
    bool paintedDuringTheScript = false;
    QTimer::singleShot(300ms, [&] {
        timerRanDuringTheScript = folder.readBytes("running") != "<missing>";
        // A person presses both buttons and picks "＜未選択＞" while waiting.
        clickByEvents(form->Button1);
        clickByEvents(form->Button2);
        form->Memo1->update();
    });
    QTimer::singleShot(600ms, [&] {
        paintedDuringTheScript = folder.readBytes("running") != "<missing>" && form->isVisible();
        form->grab();
    });
    chooseAdapter(*form, 1);
    QCoreApplication::processEvents();

    EXPECT_TRUE(timerRanDuringTheScript);
    EXPECT_TRUE(paintedDuringTheScript);
    // The clicks made during the run were not kept for later either.
    EXPECT_EQ(runs(), QStringList({"networkAdapterConfiguration"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptWaitTest, AClosedWindowWaitsForTheRunningHandler)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    folder.writeScript("work/enableStatic.vbs", slowScript("enableStatic", "1"));
    bool stillOpenDuringTheRun = false;
    QTimer::singleShot(300ms, [&] {
        form->close();
        stillOpenDuringTheRun = form->isVisible();
    });
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();

    EXPECT_TRUE(stillOpenDuringTheRun);
    // The handler ran to its end (refresh and box), then the window closed.
    EXPECT_EQ(runs(), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ScriptWaitTest, AScriptThatNeverEndsIsEndedWithEverythingItStarted)
{
    auto form = makeFormWithAdapterChosen();
    // The script and a child of its own both record their pids, then wait for ever.
    folder.writeScript("work/enableStatic.vbs",
                       "echo $$ > ../script.pid\n(sleep 1000 & echo $! > ../child.pid; wait)\n");
    const ScriptTimeLimit limit(700ms);
    form->Button1->click();

    ASSERT_EQ(boxes.size(), 1u);
    // The standard error display names the script; the handler stopped there.
    EXPECT_EQ(boxes[0].style, 0x10u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("enableStatic.vbs"))) << boxes[0].text.toStdString();
    for (const char* file : {"script.pid", "child.pid"}) {
        const pid_t pid = folder.readBytes(file).value_or(QByteArray()).trimmed().toInt();
        ASSERT_GT(pid, 0) << file;
        EXPECT_FALSE(stillRunning(pid)) << file << " still runs";
    }
    // The window stays usable: the next handler runs its scripts as usual.
    boxes.clear();
    clearRuns();
    chooseAdapter(*form, 2);
    EXPECT_EQ(runs(), QStringList({"networkAdapterConfiguration"}));
    EXPECT_TRUE(boxes.empty());
}
