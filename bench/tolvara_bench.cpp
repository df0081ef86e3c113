// Times each of the tool's actions on the sandbox network next to the floor
// NetworkManager itself needs for the same facts, measured in the same run.
// Runs inside the sandbox's host namespace as a desktop user, from a folder
// holding the benchmark programs, with TOLVARA_SCRIPTS naming the scripts
// (bench/run.sh sets it all up).
#include "window/Unit1.h"
#include "bench_stats.h"
#include "bridge/exchange_file.h"
#include "bridge/script_runner.h"
#include "e2e/sandbox_queries.h"
#include "widgets/message_box.h"
#include "command_line_split.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Starts program and returns the milliseconds until it prints its first line.
double timeToFirstLine(const QString& program, QProcess& process, const QStringList& arguments = {})
{
    const auto start = Clock::now();
    process.start(program, arguments);
    if (!process.waitForReadyRead(30000)) {
        std::fprintf(stderr, "tolvara_bench: %s printed nothing within 30 s: no figure is printed for it\n",
                     qPrintable(program));
        std::exit(1);
    }
    return msSince(start);
}

// The box an action ended with; a figure is taken only from a run that
// ended with the box it should have.
struct ShownBox {
    Clock::time_point at;
    QString text;
    int count = 0;
};

// Ends the benchmark when an action did not end with the expected box: a
// time taken from a run that failed (or from an earlier run's box) would be
// a figure of something else.
void expectBox(const ShownBox& shown, int countBefore, const QString& text, const char* action)
{
    if (shown.count != countBefore + 1 || shown.text != text) {
        std::fprintf(stderr,
                     "tolvara_bench: %s ended with %d boxes, the last \"%s\", not one \"%s\": the run failed, "
                     "no figure is printed for it\n",
                     action, shown.count - countBefore, qPrintable(shown.text), qPrintable(text));
        std::exit(1);
    }
}

// A one-line script of the benchmark's own beside the real ones.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size()) {
        std::fprintf(stderr, "tolvara_bench: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// Runs a command line with the benchmark's own stdout silenced: children
// inherit it, and the table must stay readable.
void runQuietly(const QString& commandLine)
{
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    runProcessAndWait(commandLine);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
}

struct ProcessCost {
    long contextSwitches = 0;
    long cpuTicks = 0;
    long rssKiB = 0;
};

ProcessCost costOf(qint64 pid)
{
    ProcessCost cost;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + "/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                    cost.contextSwitches += line.split(':').last().trimmed().toLong();
                }
            }
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        cost.cpuTicks = fields.value(11).toLong() + fields.value(12).toLong();
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                cost.rssKiB = line.mid(6).trimmed().split(' ').first().toLong();
            }
        }
    }
    return cost;
}

// CPU seconds of this process and of every child it has collected.
double cpuSecondsSoFar()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total +=
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Whether NetworkManager's terse view of a device (IP4.ADDRESS, IP4.GATEWAY,
// IP4.DNS, DHCP4) has a lease in effect: the lease's address on the device,
// a gateway and a DNS server.
bool leaseInEffect(const QString& view)
{
    const QRegularExpressionMatch lease = QRegularExpression(R"(ip_address = (\S+))").match(view);
    return lease.hasMatch() &&
        view.contains(
            QRegularExpression(R"(IP4\.ADDRESS\[\d+\]:)" + QRegularExpression::escape(lease.captured(1)) + "/")) &&
        view.contains(QRegularExpression(R"(IP4\.GATEWAY:\d)")) &&
        view.contains(QRegularExpression(R"(IP4\.DNS\[1\]:\d)"));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString programs = QCoreApplication::applicationDirPath();
    const QString scripts = qEnvironmentVariable("TOLVARA_SCRIPTS");
    if (scripts.isEmpty()) {
        std::fprintf(stderr, "tolvara_bench: TOLVARA_SCRIPTS names the folder of the scripts\n");
        return 2;
    }
    QTemporaryDir start;
    QDir::setCurrent(start.path());
    QDir().mkpath("work");
    for (const QString& name : QDir(scripts).entryList(QDir::Files)) {
        QFile::copy(scripts + '/' + name, "work/" + name);
    }

    ShownBox box;
    setMessageBoxHandler([&](const MessageBoxRequest& request) {
        box.at = Clock::now();
        box.text = request.text;
        ++box.count;
        return MessageBoxResultOk;
    });

    // With many devices present only what grows with them is measured: the
    // reads and start-up.
    const bool scalingOnly = qEnvironmentVariableIsSet("TOLVARA_BENCH_SCALING_ONLY");
    // With many profiles present, what grows with them: the changes.
    const bool changesOnly = qEnvironmentVariableIsSet("TOLVARA_BENCH_CHANGES_ONLY");
    std::printf("\n%s unmanaged veth devices and %s more profiles present (NetworkManager %s)\n\n",
                qPrintable(qEnvironmentVariable("TOLVARA_BENCH_DEVICES", QStringLiteral("no"))),
                qPrintable(qEnvironmentVariable("TOLVARA_BENCH_PROFILES", QStringLiteral("no"))),
                qPrintable(qEnvironmentVariable("TOLVARA_BENCH_NM_VERSION", QStringLiteral("?"))));
    std::printf("| %-46s | %8s | %8s | %8s | %8s | %6s | %-8s |\n", "action", "median", "min", "max", "floor", "ratio",
                "target");
    std::printf("|%s|---------:|---------:|---------:|---------:|-------:|----------|\n", std::string(48, '-').c_str());

    auto form = std::make_unique<TForm1>();
    chooseAdapterByDevice(*form, "lan1");

    // Each script against two floors, measured in the same run: what a
    //    script costs through NetworkManager's client (a one-line script
    //    run the same way, through wscript with the flag file written, that
    //    makes nothing but the bounded nmcli read of the facts the script
    //    needs), and the physical one (the same one-line script running
    //    only the reader for those facts: a shell, the bound, one program
    //    start and its round trips to NetworkManager).
    // 0. The list script.
    const QByteArray listRead = "nmcli -t -f DEVICE,TYPE,STATE device";
    const QByteArray readerList = "./nm_read --timeout 10 devices --managed";
    writeScript("work/only_the_list_read.vbs", "./within 10 " + listRead + " >/dev/null 2>&1\n");
    writeScript("work/only_the_list_reader.vbs", "./within 10 " + readerList + " >/dev/null 2>&1\n");
    const auto nmcliListScript = [] { runInWorkDirectory({"wscript", "only_the_list_read.vbs"}); };
    const auto readerListScript = [] { runInWorkDirectory({"wscript", "only_the_list_reader.vbs"}); };
    const auto listScript = [] { runAdapterScript(AdapterScript::AdapterList); };
    const std::vector<Sample> listing = measureSideBySide(3, 60, {nmcliListScript, readerListScript, listScript});
    const Sample& nmcliList = listing[0];
    const Sample& floorList = listing[1];
    printRow("one-line nmcli list script", nmcliList, nullptr, "");
    printRow("one-line reader list script (floor of 0)", floorList, nullptr, "");
    printRow("0. list script, against its floor", listing[2], &floorList, "<= 1.2");
    printRow("0. list script, against the nmcli script", listing[2], &nmcliList, "<= 0.5/0.2");

    // 1. The configuration script and 2. a whole refresh of the window.
    const QByteArray read =
        "nmcli -t -f GENERAL.TYPE,GENERAL.VENDOR,GENERAL.PRODUCT,GENERAL.HWADDR,GENERAL.STATE,"
        "GENERAL.CONNECTION,GENERAL.CON-UUID,IP4.ADDRESS,IP4.GATEWAY,IP4.DNS,DHCP4 device show lan1";
    const QByteArray readerRead = "./nm_read --timeout 10 device lan1";
    writeScript("work/only_the_bounded_read.vbs", "./within 10 " + read + " >/dev/null 2>&1\n");
    writeScript("work/only_the_reader.vbs", "./within 10 " + readerRead + " >/dev/null 2>&1\n");
    const auto nmcliReadScript = [] { runInWorkDirectory({"wscript", "only_the_bounded_read.vbs"}); };
    const auto readerScript = [] { runInWorkDirectory({"wscript", "only_the_reader.vbs"}); };
    const std::vector<Sample> reading =
        measureSideBySide(3, 60,
                          {
                              nmcliReadScript,
                              readerScript,
                              [] { runAdapterScript(AdapterScript::Configuration); },
                              [&] { chooseAdapterByDevice(*form, "lan1"); },
                              [&] { runQuietly("work/" + QString::fromLatin1(readerRead.mid(2))); },
                          });
    const Sample& nmcliRead = reading[0];
    const Sample& floorRead = reading[1];
    printRow("one-line nmcli configuration script", nmcliRead, nullptr, "");
    printRow("one-line reader script (floor of 1 and 2)", floorRead, nullptr, "");
    printRow("1. configuration script, against its floor", reading[2], &floorRead, "<= 1.2");
    printRow("1. configuration script, against nmcli's", reading[2], &nmcliRead, "<= .35/.1");
    printRow("2. ComboBox1Change", reading[3], &floorRead, "");
    printRow("the reader alone", reading[4], &floorRead, "");
    if (scalingOnly) {
        form.reset();
    } else {

        // 3. A static change in the subnet, press to outcome box, against what it
        //    cannot do without, in one sequence as the change makes it: the
        //    duplicate-address probe's window on a free address, the change
        //    itself (the profile's change and the reapply over D-Bus, by the
        //    writer, authorised through polkit) until NetworkManager shows the
        //    address (from 1.46 NetworkManager probes for a duplicate itself
        //    before the address is set, 100 to 200 ms after reapply has
        //    returned, and on 1.52 its view follows the kernel 50 to 230 ms
        //    later), and the refresh's configuration read.
        const QString uuid1 = profileUuid("lan1");
        const QString gateway1 = commandOutput("nmcli", {"-g", "ipv4.gateway", "connection", "show", uuid1}).trimmed();
        const QString dns1 = commandOutput("nmcli", {"-g", "ipv4.dns", "connection", "show", uuid1}).trimmed();
        int octet = 60;
        const Sample probe =
            measure(1, 10, [&] { runQuietly(QStringLiteral("work/address_probe 198.51.100.%1 lan1").arg(octet++)); });
        const Sample probeModifyReapply = measure(1, 10, [&] {
            const QString address = QStringLiteral("198.51.100.%1").arg(octet++);
            runQuietly(QStringLiteral("work/address_probe %1 lan1").arg(address));
            runQuietly(QStringLiteral("work/nm_write --wait 8 static lan1 %1 %2/24 %3 %4")
                           .arg(uuid1, address, gateway1, dns1));
            const auto start = Clock::now();
            // The device's own addresses: the profile's lines hold the new
            // one as soon as it is saved.
            const QRegularExpression shown(R"((^|\n)IP4\.ADDRESS\[\d+\]:)" + QRegularExpression::escape(address) + "/");
            while (!commandOutput("work/nm_read", {"device", "lan1"}).contains(shown) && msSince(start) < 5000) { }
        });
        Sample floorChange = probeModifyReapply;
        floorChange.median += reading[4].median;
        floorChange.min = floorChange.max = floorChange.median;
        chooseAdapterByDevice(*form, "lan1");
        std::vector<double> changes;
        for (int run = 0; run < 11; ++run) {
            form->ComboBox5->setCurrentIndex(80 + run % 2);
            const int before = box.count;
            const auto start = Clock::now();
            form->Button1->click();
            expectBox(box, before, QStringLiteral("指定のIPアドレスに変更しました。"), "Button1Click");
            if (run > 0) {
                changes.push_back(msSince(start, box.at));
            }
        }
        printRow("duplicate-address probe, free address", probe, nullptr, "");
        printRow("probe, change + reapply until NetworkManager shows it", probeModifyReapply, nullptr, "");
        printRow("the same + one read", floorChange, nullptr, "");
        printRow("3. Button1Click", fromTimes(changes), &floorChange, "<= 1.05");

        // 4. Switch to DHCP, press to outcome box, and how long after
        //    NetworkManager has the lease in effect (its address on the device,
        //    the gateway and the DNS server; from 1.46 the address only after
        //    NetworkManager's own duplicate probe) the view shows it.
        std::vector<double> switches;
        std::vector<double> viewDelays;
        form->setDhcpWaitLimits(std::chrono::seconds(30), std::chrono::milliseconds(1000));
        for (int run = 0; run < 5; ++run) {
            chooseAdapterByDevice(*form, "lan0");
            form->ComboBox5->setCurrentIndex(40 + run);
            int before = box.count;
            form->Button1->click();
            expectBox(box, before, QStringLiteral("指定のIPアドレスに変更しました。"), "Button1Click on lan0");
            std::atomic<bool> watching{true};
            std::atomic<long long> leaseSeenNs{0};
            std::thread watcher([&] {
                while (watching) {
                    const QString view = commandOutput("work/nm_read", {"device", "lan0"});
                    if (leaseInEffect(view)) {
                        leaseSeenNs = Clock::now().time_since_epoch().count();
                        return;
                    }
                }
            });
            before = box.count;
            const auto start = Clock::now();
            form->Button2->click();
            expectBox(box, before, QStringLiteral("IPアドレスを自動取得に切り換えました。"), "Button2Click");
            const double total = msSince(start, box.at);
            watching = false;
            watcher.join();
            switches.push_back(total);
            if (leaseSeenNs != 0) {
                const Clock::time_point seen{Clock::duration(leaseSeenNs.load())};
                viewDelays.push_back(msSince(seen, box.at));
            }
        }
        printRow("4. Button2Click", fromTimes(switches), nullptr, "");
        if (!viewDelays.empty()) {
            printRow("4. view shows lease after NetworkManager has it", fromTimes(viewDelays), nullptr, "<= 50");
        }
        // 4. CPU while waiting for a lease that never comes (lan1 has no DHCP
        //    server), with the tool's own limits: the tool and every script it
        //    ran, switch and restore included, against the wall clock.
        chooseAdapterByDevice(*form, "lan1");
        form->setDhcpWaitLimits(std::chrono::seconds(30), std::chrono::milliseconds(1000));
        const double cpuBefore = cpuSecondsSoFar();
        const auto waitStart = Clock::now();
        const int beforeWait = box.count;
        form->Button2->click();
        expectBox(box, beforeWait,
                  QStringLiteral("DHCPサーバーから時間内にゲートウェイとDNSサーバーが割り当てられませんでした。"
                                 "元のIPアドレスに戻しました。"),
                  "Button2Click without a DHCP server");
        const double waitCpu = cpuSecondsSoFar() - cpuBefore;
        const double waitWall = msSince(waitStart) / 1000.0;
        std::printf("| %-46s | %7.1f%% |          |          |          |        | < 10%%    |\n",
                    "4. CPU over a 30 s wait without a lease", 100.0 * waitCpu / waitWall);
        form.reset();
    }
    if (changesOnly) {
        return 0;
    }

    // 5. Start-up with the remembered adapter against a bare window plus the
    //    two script runs it needs, all in turn, round after round.
    writeExchangeLine("work/data/selectedNetworkAdapterIndex.dat", "2");
    auto startOf = [](const QString& program, const QStringList& arguments = {}) {
        return [program, arguments] {
            QProcess process;
            timeToFirstLine(program, process, arguments);
            process.kill();
            process.waitForFinished();
        };
    };
    const std::vector<Sample> starting = measureSideBySide(1, 10,
                                                           {
                                                               startOf(programs + "/tolvara_shown"),
                                                               startOf(programs + "/bare_window"),
                                                               [] { runAdapterScript(AdapterScript::AdapterList); },
                                                               [] { runAdapterScript(AdapterScript::Configuration); },
                                                           });
    Sample startFloor = starting[1];
    startFloor.median += starting[2].median + starting[3].median;
    startFloor.min = startFloor.max = startFloor.median;
    printRow("bare window + list run + configuration run", startFloor, nullptr, "");
    printRow("5. start-up to the window shown", starting[0], &startFloor, "<= 1.2");

    // 5. Where a start goes beyond the bare window: the window with each
    //    part of the tool's added in turn, against the bare window.
    if (!scalingOnly) {
        const QString bare = programs + "/bare_window";
        const QList<QStringList> parts{{}, {"japanese"}, {"japanese", "sizes"}, {"japanese", "sizes", "selectors"}};
        std::vector<std::function<void()>> starts;
        for (const QStringList& part : parts) {
            starts.push_back(startOf(bare, part));
        }
        const std::vector<Sample> partStarts = measureSideBySide(1, 10, starts);
        for (qsizetype part = 1; part < parts.size(); ++part) {
            printRow(qPrintable("5. bare window + " + parts[part].join(" + ")), partStarts[part], &partStarts[0], "");
        }
    }

    // 5. The same start as installed: the launcher, the user's folder with
    //    links to the installed scripts, then the tool.
    const QString installed = qEnvironmentVariable("TOLVARA_INSTALLED");
    if (!installed.isEmpty() && !scalingOnly) {
        QTemporaryDir userFolder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVARA_HOME", userFolder.path() + "/tolvara");
        std::vector<double> launches;
        for (int run = 0; run < 9; ++run) {
            QProcess tool;
            tool.setProcessEnvironment(environment);
            const double ms = timeToFirstLine(installed + "/bin/tolvara", tool);
            // The first start sets the user's folder up; the rest are the usual case.
            if (run > 0) {
                launches.push_back(ms);
            }
            tool.kill();
            tool.waitForFinished();
            // From then on lan1 is the remembered adapter, as in the start above.
            writeExchangeLine(userFolder.path() + "/tolvara/work/data/selectedNetworkAdapterIndex.dat", "2");
        }
        printRow("5. installed, launcher to the window shown", fromTimes(launches), &startFloor, "<= 1.2");
    }

    if (scalingOnly) {
        return 0;
    }
    // 6. Idle: wake-ups and CPU over 10 s, memory next to a bare window.
    QProcess tool;
    timeToFirstLine(programs + "/tolvara_shown", tool);
    QProcess bare;
    timeToFirstLine(programs + "/bare_window", bare);
    QProcess japanese;
    timeToFirstLine(programs + "/bare_window", japanese, {"japanese"});
    QThread::sleep(2);
    const ProcessCost before = costOf(tool.processId());
    const ProcessCost bareBefore = costOf(bare.processId());
    QThread::sleep(10);
    const ProcessCost after = costOf(tool.processId());
    const ProcessCost bareAfter = costOf(bare.processId());
    std::printf("\n6. idle over 10 s: %ld wake-ups, %ld CPU ticks (bare window: %ld, %ld); "
                "resident memory %ld KiB, bare window %ld KiB, ratio %.2f (target <= 1.2)\n",
                after.contextSwitches - before.contextSwitches, after.cpuTicks - before.cpuTicks,
                bareAfter.contextSwitches - bareBefore.contextSwitches, bareAfter.cpuTicks - bareBefore.cpuTicks,
                after.rssKiB, bareAfter.rssKiB, bareAfter.rssKiB ? double(after.rssKiB) / bareAfter.rssKiB : 0.0);
    const ProcessCost japaneseCost = costOf(japanese.processId());
    std::printf("   bare window with one label in the Japanese font: %ld KiB, ratio %.2f\n", japaneseCost.rssKiB,
                japaneseCost.rssKiB ? double(after.rssKiB) / japaneseCost.rssKiB : 0.0);
    for (QProcess* process : {&tool, &bare, &japanese}) {
        process->kill();
        process->waitForFinished();
    }
    return 0;
}
