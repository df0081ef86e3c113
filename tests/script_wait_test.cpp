// The window while an adapter script runs: it keeps painting and answering
// the window system, takes no input, and a script that never ends is ended.
#include "window_fixture.h"

#include "process_state.h"

#include "about/ABOUT.h"
#include "bridge/script_runner.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <utility>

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
    QCoreApplication::postEvent(
        widget,
        new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        widget,
        new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Counts the paint events a widget gets while running() holds.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, std::function<bool()> running) : running_(std::move(running))
    {
        widget->installEventFilter(this);
    }
    int whileTheScriptRan() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && running_()) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> running_;
    int count_ = 0;
};

// A screen reader's Press: Qt's accessibility bridge turns it into a click a
// moment later, past any input filter and any modal box.
void pressForScreenReader(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Everything that would start a handler besides the running one: Presses on
// both buttons and the About box's menu command.
void tryEveryOtherAction(TForm1& form)
{
    pressForScreenReader(form.Button1);
    pressForScreenReader(form.Button2);
    form.N4->trigger();
}

} // namespace

class ScriptWaitTest : public WindowTest { };

TEST_F(ScriptWaitTest, TheWindowPaintsButTakesNoInputWhileAScriptRuns)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    folder.writeScript("work/networkAdapterConfiguration.vbs", slowScript("networkAdapterConfiguration", "1.5"));
    PaintCounter paints(form->Memo1->viewport(), [&] { return folder.readBytes("running").has_value(); });
    bool timerRanDuringTheScript = false;
    QTimer::singleShot(300ms, [&] {
        timerRanDuringTheScript = folder.readBytes("running").has_value();
        // A person presses both buttons while waiting, and the desktop asks
        // for the description to be drawn again.
        clickByEvents(form->Button1);
        clickByEvents(form->Button2);
        form->Memo1->viewport()->update();
    });
    chooseAdapter(*form, 1);
    QCoreApplication::processEvents();

    EXPECT_TRUE(timerRanDuringTheScript);
    EXPECT_GT(paints.whileTheScriptRan(), 0) << "no paint event reached the window while the script ran";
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

// One action at a time: while a change runs its script, nothing else starts,
// and a close requested meanwhile waits for the change to end.
TEST_F(ScriptWaitTest, NothingElseStartsWhileAChangeRunsItsScript)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    folder.writeScript("work/enableStatic.vbs", slowScript("enableStatic", "1"));
    QTimer::singleShot(300ms, [&] {
        tryEveryOtherAction(*form);
        form->close();
    });
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();
    QTest::qWait(300);

    EXPECT_EQ(runs(), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("指定のIPアドレスに変更しました。"));
    EXPECT_EQ(octets(*form), "192.0.2.20");
    EXPECT_FALSE(form->isVisible());
}

// The same while the change's outcome box is open: the box's own event loop
// lets a screen reader's Press through to the main window.
TEST_F(ScriptWaitTest, NothingElseStartsUnderAnOpenOutcomeBox)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    std::vector<MessageBoxRequest> shown;
    const MessageBoxHandler recorder = setMessageBoxHandler([&](const MessageBoxRequest& request) {
        shown.push_back(request);
        if (shown.size() == 1) {
            tryEveryOtherAction(*form);
            QTest::qWait(300);
        }
        return MessageBoxResultOk;
    });
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();
    QTest::qWait(300);
    setMessageBoxHandler(recorder);

    EXPECT_EQ(runs(), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("指定のIPアドレスに変更しました。"));
    // Once the change has ended, the next action runs as usual.
    clearRuns();
    pressForScreenReader(form->Button2);
    QTest::qWait(300);
    EXPECT_EQ(runs().value(0), QStringLiteral("enableDHCP"));
}

// 終了 reaching the window while a box waits for the person (a screen
// reader's Press, a posted event) is dropped like every other action then:
// the window stays open once the box is answered. Under the outcome box, the
// standard error display and the About box alike.
TEST_F(ScriptWaitTest, QuitUnderAnOpenBoxIsDropped)
{
    auto form = makeFormWithAdapterChosen();
    TAboutBox& aboutBox = *form->aboutBox();
    form->show();
    const MessageBoxHandler recorder = setMessageBoxHandler([&](const MessageBoxRequest&) {
        form->N2->trigger();
        QTest::qWait(100);
        return MessageBoxResultOk;
    });
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();
    QTest::qWait(100);
    EXPECT_TRUE(form->isVisible()) << "closed after the outcome box";

    // A result file without a line: the handler ends in the error display.
    canned("enableStatic", "enableStatic.dat", "");
    form->Button1->click();
    QTest::qWait(100);
    EXPECT_TRUE(form->isVisible()) << "closed after the error display";
    setMessageBoxHandler(recorder);

    bool aboutWasOpen = false;
    QTimer::singleShot(100ms, [&] {
        aboutWasOpen = aboutBox.isVisible();
        form->N2->trigger();
        QTimer::singleShot(100ms, &aboutBox, &QDialog::accept);
    });
    form->N4->trigger();
    QTest::qWait(100);
    EXPECT_TRUE(aboutWasOpen);
    EXPECT_TRUE(form->isVisible()) << "closed after the About box";

    // With no box open, 終了 closes at once.
    form->N2->trigger();
    EXPECT_FALSE(form->isVisible());
}

// A choice in the adapter list that reaches the window while a handler runs
// is dropped, and the list goes back to the adapter the view shows.
TEST_F(ScriptWaitTest, AChoiceWhileAHandlerRunsPutsTheListBack)
{
    auto form = makeFormWithAdapterChosen();
    form->show();
    folder.writeScript("work/enableStatic.vbs", slowScript("enableStatic", "1"));
    int indexDuringTheRun = -1;
    QTimer::singleShot(300ms, [&] {
        form->ComboBox1->setCurrentIndex(2);
        emit form->ComboBox1->activated(2);
        indexDuringTheRun = form->ComboBox1->currentIndex();
    });
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();

    EXPECT_EQ(indexDuringTheRun, 1);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(runs(), QStringList({"enableStatic", "networkAdapterConfiguration"}));
    EXPECT_EQ(data("selectedNetworkAdapterIndex.dat"), QByteArray("1\r\n"));
}

// Every start and handler, with scripts slow enough for two that ran at once
// to meet (the fixture logs such a meeting; WindowTest fails on it).
TEST_F(ScriptWaitTest, NoStartOrHandlerRunsTwoScriptsAtOnce)
{
    folder.writeBytes("slow", "");
    makeForm(); // the first start
    rememberAdapters("lan0 - イーサネット\r\nlan1 - イーサネット\r\n", "2\r\n");
    auto form = makeForm(); // a start with the adapter remembered
    chooseAdapter(*form, 1);
    form->ComboBox5->setCurrentIndex(20);
    form->Button1->click();
    cannedResult("enableStatic", "失敗\r\n", 2);
    form->ComboBox5->setCurrentIndex(30);
    form->Button1->click(); // fails, and the old address is put back
    form->Button2->click();
    cannedResult("enableDHCP", "失敗\r\n", 2);
    form->Button2->click(); // fails, and the static address is put back

    EXPECT_EQ(runs().count("networkAdapterList"), 2);
    EXPECT_EQ(runs().count("enableStatic"), 4);
    EXPECT_EQ(runs().count("enableDHCP"), 2);
    EXPECT_EQ(folder.readBytes("overlaps.log"), std::nullopt);
}
