#pragma once

#include "bridge/script_contract.h"
#include "bridge/script_runner.h"

#include <QMainWindow>

#include <chrono>
#include <initializer_list>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QCloseEvent;
class QEvent;
class QObject;
class TAboutBox;
class ExchangeFile;
struct OctetEditing;

// The main window. Its construction builds the layout, fills the adapter
// list and, when the adapters are unchanged, shows the remembered one again.
// Errors raised during construction reach the caller.
//
// Defined over several files of window/, each group below names its own:
// Unit1.cpp (layout, wiring, the script runner), the handlers' files and
// menu_commands.cpp (the menu).
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Handlers, named after control and event; the sender is not used.
    void ComboBox1Change(QObject* sender); // window/configuration_view.cpp
    void Button1Click(QObject* sender); // window/static_change.cpp
    void Button2Click(QObject* sender); // window/dhcp_switch.cpp
    void N2Click(QObject* sender); // window/menu_commands.cpp
    void N4Click(QObject* sender); // window/menu_commands.cpp

    // Runs one adapter script and waits for it. (window/Unit1.cpp)
    void executeScript(AdapterScript script);

    // The About box N4Click shows, the same each time. It is built when first
    // asked for: nobody needs it at start, which it would cost a millisecond.
    // (window/menu_commands.cpp)
    TAboutBox* aboutBox();

    // How long Button2Click waits, in all, for the lease after the switch to
    // automatic addressing, and the pause between polls. (window/Unit1.cpp)
    void setDhcpWaitLimits(std::chrono::milliseconds total, std::chrono::milliseconds pause);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* N2 = nullptr;
    QMenu* N3 = nullptr;
    QAction* N4 = nullptr;

    // Each suppresses one step of the next ComboBox1Change that reaches it.
    unsigned char refreshFlag = 0;
    unsigned char saveIndexFlag = 0;
    unsigned char loadAddressFlag = 0;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // window/Unit1.cpp
    void buildLayout();
    void buildMenu();
    void nameForScreenReaders();
    void connectHandlers();
    // Runs a handler through the slot guard, unless another is running; a
    // close requested meanwhile follows once it has ended.
    void runHandler(void (TForm1::*handler)(QObject*));
    // True while a message box or the About box waits for the person.
    bool boxOpen() const;

    // window/adapter_list.cpp: construction's adapter list and remembered
    // selection. The list script is started before the controls are built
    // and its list read once they exist.
    struct StartedAdapterList {
        bool firstRun;
        StartedAdapterScript script;
    };
    static StartedAdapterList startAdapterList();
    void loadAdapterList(StartedAdapterList& started);
    void loadAdapterListWithData();
    void loadAdapterListFirstRun();
    void appendAdapters(const ExchangeFile& list);

    // window/configuration_view.cpp: the configuration view's pieces.
    // The steps of ComboBox1Change a caller may skip once, each with its flag.
    enum class RefreshStep { SaveIndex, RunScript, LoadAddress };
    // Runs ComboBox1Change skipping the named steps this once.
    void refreshSkipping(std::initializer_list<RefreshStep> skipped);
    void runConfigurationScript();
    QComboBox* octetSelector(int octet) const;
    void loadOctetsFromAddressFile();
    void applyOctetEditing(const OctetEditing& editing);
    void disableAddressEditing();

    // window/static_change.cpp: puts an address read from ipAddress.dat back
    // as the static address (also after a failed switch to DHCP).
    void restoreStaticAddress(const ExchangeFile& previousAddress);

    TAboutBox* AboutBox = nullptr;
    bool handlerRunning_ = false;
    bool closePending_ = false;
    // The adapter the running handler shows, for a choice dropped meanwhile.
    int adapterIndexShown_ = 0;
    std::chrono::milliseconds dhcpWaitTotal_{30000};
    // Polls are rare (a configuration run costs a core's worth for its
    // length); the view still follows a lease at once, see DhcpWait.
    std::chrono::milliseconds dhcpPollPause_{1000};
};
