#include "window_fixture.h"

#include "form_readers.h"

#include <QComboBox>

namespace {
// Expects work/ as the current directory, so ../ is the test's folder. The run number n counts
// this script's lines in runs.log, its own included: the second enableStatic since the log was
// last emptied gets n = 2, leaves given.enableStatic.2 and prefers canned/enableStatic.2. If
// several after folders match, the last in name order wins. One answer folder is copied whole, and
// files it lacks keep their older content in work/data/.
const QByteArray fixtureScript = R"sh(set -u
# Two scripts never run at once: each says it runs while it does, and one
# that finds another's word, from a process still alive, logs both.
printf '%s\n' "$name" > "../running.$$"
trap 'rm -f "../running.$$"' EXIT
for other in ../running.*; do
    [ "$other" != "../running.$$" ] && [ -f "$other" ] && kill -0 "${other##*.}" 2>/dev/null &&
        printf '%s beside %s\n' "$name" "$(cat "$other")" >> ../overlaps.log
done
# A journey whose scripts take their time, for an overlap to show.
if [ -f ../slow ]; then sleep 0.2; fi
printf '%s\n' "$name" >> ../runs.log
n=$(grep -c -x "$name" ../runs.log)
if [ "$name" = enableStatic ] && [ -f data/staticIPAddress.dat ]; then
    cp data/staticIPAddress.dat "../given.$name.$n"
fi
# A child names the descriptors above 2 it got: the shell's own (the script it
# reads) are close-on-exec.
sh -c 'open=; n=3; while [ $n -lt 1024 ]; do [ -e /proc/$$/fd/$n ] && open="$open $n"; n=$((n + 1)); done
echo "open:$open"' > "../fds.$name.$n"
src=../canned/$name.$n
if [ ! -d "$src" ]; then
    src=../canned/$name
    # canned/NAME.after.OTHER/ once OTHER has run.
    for after in ../canned/"$name".after.*; do
        [ -d "$after" ] && grep -q -x "${after##*.after.}" ../runs.log && src=$after
    done
fi
if [ -d "$src" ]; then cp -R "$src"/. data/; fi
)sh";

const char* const scriptNames[] = {"networkAdapterList", "networkAdapterConfiguration", "enableStatic", "enableDHCP"};
} // namespace

WindowTest::WindowTest()
{
    folder.makeDirectory("work");
    for (const char* name : scriptNames) {
        // The name line has to come first, since set -u ends a script that uses an unset variable.
        folder.writeScript(QStringLiteral("work/%1.vbs").arg(QLatin1String(name)),
                           "name=" + QByteArray(name) + "\n" + fixtureScript);
    }
    // Defaults: two adapters, a static address as dhcpEnabled.dat says 無効, and both changes
    // succeeding.
    cannedAdapterList("lan0 - イーサネット\r\nlan1 - イーサネット\r\n");
    cannedConfiguration("192.0.2.10\r\n", "255.255.255.0\r\n", "192.0.2.1\r\n", "192.0.2.1\r\n", "無効\r\n");
    canned("networkAdapterConfiguration", "networkAdapterConfiguration.dat", "デバイス: lan0\r\n状態: 接続済み\r\n");
    cannedResult("enableStatic", "成功\r\n");
    cannedResult("enableDHCP", "成功\r\n");
}

WindowTest::~WindowTest() = default;

void WindowTest::TearDown()
{
    // The log is written only on an overlap, so its absence is the pass.
    EXPECT_EQ(folder.readBytes("overlaps.log"), std::nullopt) << "two scripts ran at once";
}

::testing::AssertionResult WindowTest::onlyBox(const QString& text, const QString& caption, unsigned style) const
{
    // The count is checked first, as front() on an empty vector is undefined.
    if (boxes.size() != 1) {
        return ::testing::AssertionFailure() << boxes.size() << " boxes shown, not one";
    }
    const MessageBoxRequest& box = boxes.front();
    if (box.text != text || box.caption != caption || box.style != style) {
        return ::testing::AssertionFailure() << "shown: \"" << box.text.toStdString() << "\", caption \""
                                             << box.caption.toStdString() << "\", style 0x" << std::hex << box.style;
    }
    return ::testing::AssertionSuccess();
}

void WindowTest::canned(const QString& script, const QString& file, const QByteArray& bytes, int run) const
{
    // For enableStatic, run 0 gives canned/enableStatic and run 2 gives canned/enableStatic.2.
    const QString dir =
        run == 0 ? QStringLiteral("canned/%1").arg(script) : QStringLiteral("canned/%1.%2").arg(script).arg(run);
    folder.writeBytes(dir + u'/' + file, bytes);
}

void WindowTest::cannedAfter(const QString& script, const QString& after, const QString& file,
                             const QByteArray& bytes) const
{
    folder.writeBytes(QStringLiteral("canned/%1.after.%2/%3").arg(script, after, file), bytes);
}

void WindowTest::cannedConfiguration(const QByteArray& ip, const QByteArray& mask, const QByteArray& gateway,
                                     const QByteArray& dns, const QByteArray& dhcp, int run,
                                     const QByteArray& lease) const
{
    const QString script = QStringLiteral("networkAdapterConfiguration");
    canned(script, "ipAddress.dat", ip, run);
    canned(script, "subnetMask.dat", mask, run);
    canned(script, "gateway.dat", gateway, run);
    canned(script, "primaryDNS.dat", dns, run);
    canned(script, "dhcpEnabled.dat", dhcp, run);
    canned(script, "leaseComplete.dat", lease, run);
}

void WindowTest::cannedConfigurationAfter(const QString& after, const QByteArray& ip, const QByteArray& mask,
                                          const QByteArray& gateway, const QByteArray& dns, const QByteArray& dhcp,
                                          const QByteArray& lease) const
{
    const QString script = QStringLiteral("networkAdapterConfiguration");
    cannedAfter(script, after, "ipAddress.dat", ip);
    cannedAfter(script, after, "subnetMask.dat", mask);
    cannedAfter(script, after, "gateway.dat", gateway);
    cannedAfter(script, after, "primaryDNS.dat", dns);
    cannedAfter(script, after, "dhcpEnabled.dat", dhcp);
    cannedAfter(script, after, "leaseComplete.dat", lease);
    cannedAfter(script, after, "networkAdapterConfiguration.dat", "デバイス: lan0\r\n");
}

void WindowTest::cannedResult(const QString& script, const QByteArray& word, int run) const
{
    // The result file bears the script's own name, as in canned/enableStatic/enableStatic.dat.
    canned(script, script + ".dat", word, run);
}

void WindowTest::cannedAdapterList(const QByteArray& bytes) const
{
    canned("networkAdapterList", "networkAdapterList.dat", bytes);
}

void WindowTest::rememberAdapters(const QByteArray& list, const QByteArray& index) const
{
    // The same list is given to the script and kept as last time's, so the next start finds the
    // list unchanged.
    cannedAdapterList(list);
    folder.writeBytes("work/data/lastTimeNetworkAdapterList.dat", list);
    folder.writeBytes("work/data/selectedNetworkAdapterIndex.dat", index);
}

std::unique_ptr<TForm1> WindowTest::makeForm()
{
    return std::make_unique<TForm1>();
}

std::unique_ptr<TForm1> WindowTest::makeFormWithAdapterChosen()
{
    auto form = makeForm();
    chooseAdapter(*form, 1);
    // Emptying the log also restarts the run numbers, so the test's first run of a script is
    // number 1.
    clearRuns();
    return form;
}

void WindowTest::chooseAdapter(TForm1& form, int index) const
{
    form.ComboBox1->setCurrentIndex(index);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so it is sent by hand.
    emit form.ComboBox1->activated(index);
}

QStringList WindowTest::runs() const
{
    const std::optional<QByteArray> log = folder.readBytes("runs.log");
    if (!log) {
        return {};
    }
    // Skipping empty parts drops the piece after the last line end, and turns an emptied log into
    // an empty list.
    return QString::fromUtf8(*log).split(u'\n', Qt::SkipEmptyParts);
}

void WindowTest::clearRuns() const
{
    folder.writeBytes("runs.log", QByteArray());
}

std::optional<QByteArray> WindowTest::data(const QString& file) const
{
    return folder.readBytes("work/data/" + file);
}

std::optional<QByteArray> WindowTest::given(const QString& script, int run) const
{
    return folder.readBytes(QStringLiteral("given.%1.%2").arg(script).arg(run));
}

std::string WindowTest::octets(const TForm1& form)
{
    return shownAddress(form).toStdString();
}

std::string WindowTest::enabledPattern(const TForm1& form)
{
    std::string pattern;
    for (const QComboBox* octet : {form.ComboBox2, form.ComboBox3, form.ComboBox4, form.ComboBox5}) {
        // Left to right, 1 for enabled: with no adapter chosen the pattern is 0000.
        pattern += octet->isEnabled() ? '1' : '0';
    }
    return pattern;
}
