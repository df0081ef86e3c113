#include "window/Unit1.h"

#include "about/ABOUT.h"
#include "widgets/message_box.h"
#include "platform/child_wait_scope.h"
#include "widgets/app_font.h"
#include "widgets/busy_while_script_runs.h"
#include "widgets/fixed_label.h"
#include "widgets/readable_palette.h"
#include "widgets/slot_guard.h"
#include "bridge/script_runner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace {

constexpr int clientWidth = 739;
constexpr int clientHeight = 411;

QComboBox* makeOctetSelector(QWidget* parent, const char* name, int left)
{
    auto* selector = new QComboBox(parent);
    selector->setObjectName(QString::fromLatin1(name));
    selector->setGeometry(left, 32, 59, 32);
    selector->setFont(applicationFont(16));
    // All 256 at once: one insertion into the model, where an item at a
    // time costs the start a few milliseconds for the four selectors.
    static const QStringList octets = [] {
        QStringList texts;
        for (int value = 0; value <= 255; ++value) {
            texts.append(QString::number(value));
        }
        return texts;
    }();
    selector->addItems(octets);
    selector->setCurrentIndex(0);
    selector->setEnabled(false);
    return selector;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int left)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 32, 86, 33);
    button->setFont(applicationFont(13));
    button->setEnabled(false);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // Most of a start is NetworkManager's answer to the list script and Qt
    // loading its fonts for the controls: the one need not wait for the
    // other.
    StartedAdapterList adapterList = startAdapterList();
    // The properties text and the fixed octets stay disabled while a person
    // must read them.
    setPalette(withReadableDisabledText(QApplication::palette()));
    buildLayout();
    buildMenu();
    connectHandlers();
    loadAdapterList(adapterList);
}

TForm1::~TForm1() = default;

void TForm1::buildLayout()
{
    setWindowTitle(QStringLiteral("Tolvara"));
    setFont(applicationFont(11));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientWidth, clientHeight);
    client->setAutoFillBackground(true);
    client->setBackgroundRole(QPalette::Button);
    setCentralWidget(client);

    Label1 = makeFixedLabel(client, "Label1", QStringLiteral("ネットワークアダブタの選択："), {26, 17, 154, 17});

    ComboBox1 = new QComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(26, 40, 687, 25);
    ComboBox1->addItem(QStringLiteral("＜未選択＞"));
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setFocusPolicy(Qt::ClickFocus);

    GroupBox1 = new QGroupBox(QStringLiteral("IPアドレスの設定"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(26, 90, 687, 87);

    ComboBox2 = makeOctetSelector(GroupBox1, "ComboBox2", 24);
    Label2 = makeFixedLabel(GroupBox1, "Label2", QStringLiteral("."), {89, 41, 6, 24}, 16);
    ComboBox3 = makeOctetSelector(GroupBox1, "ComboBox3", 101);
    Label3 = makeFixedLabel(GroupBox1, "Label3", QStringLiteral("."), {166, 41, 6, 24}, 16);
    ComboBox4 = makeOctetSelector(GroupBox1, "ComboBox4", 178);
    Label4 = makeFixedLabel(GroupBox1, "Label4", QStringLiteral("."), {243, 41, 6, 24}, 16);
    ComboBox5 = makeOctetSelector(GroupBox1, "ComboBox5", 255);
    Button1 = makeButton(GroupBox1, "Button1", QStringLiteral("変更"), 339);
    Button2 = makeButton(GroupBox1, "Button2", QStringLiteral("自動取得"), 579);

    Label5 = makeFixedLabel(client, "Label5", QStringLiteral("選択したネットワークアダブタのプロパティ："),
                            {26, 201, 231, 17});

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(26, 224, 687, 161);
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    nameForScreenReaders();

    setTabOrder(ComboBox2, ComboBox3);
    setTabOrder(ComboBox3, ComboBox4);
    setTabOrder(ComboBox4, ComboBox5);
}

void TForm1::nameForScreenReaders()
{
    // A screen reader names a drop-down list after its current text, so the
    // lists are told apart by the label they belong to and their description.
    Label1->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(QStringLiteral("ネットワークアダブタの選択"));
    ComboBox1->setAccessibleDescription(QStringLiteral("設定を表示・変更するネットワークアダプタ"));
    int number = 1;
    for (QComboBox* octet : {ComboBox2, ComboBox3, ComboBox4, ComboBox5}) {
        octet->setAccessibleName(QStringLiteral("第%1オクテット").arg(number));
        octet->setAccessibleDescription(QStringLiteral("IPアドレスの第%1オクテット").arg(number));
        ++number;
    }
    Button1->setAccessibleDescription(QStringLiteral("選択したIPアドレスに変更します"));
    Button2->setAccessibleDescription(QStringLiteral("IPアドレスを自動取得に切り換えます"));
    Label5->setBuddy(Memo1);
    Memo1->setAccessibleName(QStringLiteral("選択したネットワークアダブタのプロパティ"));
}

void TForm1::buildMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(QStringLiteral("終了(&X)"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = MainMenu1->addMenu(QStringLiteral("ヘルプ(&H)"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = N3->addAction(QStringLiteral("本アプリケーションについて(&A)"));
    N4->setObjectName(QStringLiteral("N4"));
}

void TForm1::connectHandlers()
{
    // activated fires on a person's choice only, never when code sets the index.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (handlerRunning_) {
            // The choice is dropped like any other action meanwhile: the list
            // goes back to the adapter the view shows.
            ComboBox1->setCurrentIndex(adapterIndexShown_);
            return;
        }
        runHandler(&TForm1::ComboBox1Change);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler(&TForm1::Button1Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { runHandler(&TForm1::Button2Click); });
    connect(N2, &QAction::triggered, this, [this] { runHandler(&TForm1::N2Click); });
    connect(N4, &QAction::triggered, this, [this] { runHandler(&TForm1::N4Click); });
}

void TForm1::runHandler(void (TForm1::*handler)(QObject*))
{
    // One action at a time. A handler waits for scripts and boxes in event
    // loops of its own, and what reaches the window meanwhile past the input
    // filter (a screen reader's Press, a posted event, a menu command) is
    // dropped, not kept for later. 終了 while the adapter is being changed
    // still closes once the handler ends; under a box, which the person
    // answers first, it is dropped too.
    if (handlerRunning_) {
        if (handler == &TForm1::N2Click && !boxOpen()) {
            closePending_ = true;
        }
        return;
    }
    handlerRunning_ = true;
    adapterIndexShown_ = ComboBox1->currentIndex();
    runGuarded(this, [this, handler] { (this->*handler)(this); });
    handlerRunning_ = false;
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

bool TForm1::boxOpen() const
{
    return messageBoxOpen() || (AboutBox != nullptr && AboutBox->isVisible());
}

void TForm1::changeEvent(QEvent* event)
{
    // The desktop's colour scheme changed: follow it, readable again.
    if (event->type() == QEvent::ApplicationPaletteChange) {
        setPalette(withReadableDisabledText(QApplication::palette()));
    }
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window keeps answering the window system while a script runs, so a
    // close can arrive in the middle of a handler: it waits for the handler,
    // which may be changing the adapter.
    if (handlerRunning_) {
        closePending_ = closePending_ || !boxOpen();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::executeScript(AdapterScript script)
{
    const ChildWaitScope busy(busyWhileScriptRuns);
    runAdapterScript(script);
}

void TForm1::setDhcpWaitLimits(std::chrono::milliseconds total, std::chrono::milliseconds pause)
{
    dhcpWaitTotal_ = total;
    dhcpPollPause_ = pause;
}
