// nm_write [OPTIONS] address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS
// nm_write [OPTIONS] static DEVICE UUID ADDRESSES GATEWAY DNS [METHOD]
// nm_write [OPTIONS] automatic DEVICE UUID
// nm_write [OPTIONS] add-automatic DEVICE
//   OPTIONS: --change-timeout SECONDS --apply-timeout SECONDS --wait SECONDS
//            --show-wait SECONDS
//
// Makes a change of NetworkManager's over its D-Bus interface, as nmcli's
// connection modify (or add) and device reapply make it, in one process
// (the words: change_words.h; what becomes of the profile:
// settings_rewrite.h):
//   address        in profile UUID, ADDRESS/PREFIX takes the place of the
//                  address REPLACED (keeping its label), or comes first;
//                  a manual or shared profile keeps everything else, one on
//                  a lease becomes manual with the lease's GATEWAY and its
//                  own DNS servers followed by the lease's DNS
//   static         profile UUID's IPv4 settings become METHOD's (manual or
//                  shared) with ADDRESSES, GATEWAY and DNS: the way back
//   automatic      profile UUID's IPv4 settings become automatic, its manual
//                  addresses and gateway cleared, and its DNS servers where
//                  the lease will give some
//   add-automatic  DEVICE, wired, is given a profile of its own name,
//                  automatic, that connects by itself; prints "added UUID"
// then applies the profile to DEVICE.
//
// Only the profile the device runs is changed, or the one asked for where
// the device runs none; a device that runs another fails before anything
// changed. Where polkit would ask the person, the authorisation is asked
// for first, with a save of the profile as it is, and the profile read
// after it: an edit another program makes while the person types the
// password is kept, on NetworkManager 1.42 (which has no version of a
// profile) as on later ones. Where polkit would ask again for the change
// itself and NetworkManager keeps no version, the change fails before it
// writes. The change is saved to disk, refused where the profile changed
// since it was read (NetworkManager 1.44 on), and read back: one
// NetworkManager dropped (a port of a bridge has no IPv4 settings) fails.
// A device that runs the profile has it reapplied, as applied when read
// (its version), which keeps the link up; where NetworkManager cannot
// reapply it, or reapplies it without the new address showing within
// --show-wait seconds (default 3), the profile is activated, but only on a
// device that still runs it.
// A device that runs none is activated. An activation is waited for at
// most --wait seconds (0: until NetworkManager took it).
//
// polkit may ask the person: every change allows it, and waits
// --change-timeout (profiles, default 90) or --apply-timeout (the device,
// and every read; default 10) seconds.
//
// Before each step it prints its name (modify, add, reapply, activate), so
// that a caller that ends it, or that it fails, knows where. Exit status 0,
// or as nmcli's for the same failure (exit_status.h), the reason on
// standard error. Hang-up and termination do not stop it: cut between the
// profile's change and the device's, the profile would hold an address the
// device does not run.
#include <chrono>
#include <csignal>
#include <map>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <systemd/sd-id128.h>

#include "bus_value.h"
#include "change_words.h"
#include "nm_bus.h"
#include "nm_lookup.h"
#include "nm_properties.h"
#include "seconds.h"
#include "settings_rewrite.h"

namespace {

using nm::Answer;
using nm::Bus;
using nm::Call;
using nm::Error;
using nm::Failure;
using nm::failWith;
using nm::Ipv4Change;
using nm::profileInterface;
using nm::Properties;
using nm::saveToDisk;

constexpr auto activationPoll = std::chrono::milliseconds(50);

// Prints the step about to be made, at once: the caller may end the
// program while the step waits.
void step(const std::string& name)
{
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
}

std::string newUuid()
{
    sd_id128_t id{};
    if (sd_id128_randomize(&id) < 0) {
        return {};
    }
    char hex[SD_ID128_STRING_MAX];
    sd_id128_to_string(id, hex);
    const std::string text(hex);
    return text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-" + text.substr(16, 4) + "-" +
        text.substr(20);
}

struct Options {
    std::uint64_t changeMicroseconds = 90'000'000;
    std::uint64_t applyMicroseconds = 10'000'000;
    std::uint64_t waitMilliseconds = 8000;
    // How long a reapplied address may take to show in NetworkManager's
    // view: from 1.46 on it probes the link for another holder first (about
    // 200 ms), and its view follows the kernel's later still.
    std::uint64_t showMilliseconds = 3000;
};

// Whether an error answer to a Get says the object has no such property
// (NetworkManager before 1.44 has no version of a profile).
bool noSuchProperty(const Answer& answer)
{
    const std::string_view name = answer.errorName;
    const std::string_view unknown = ".UnknownProperty";
    return name == nm::invalidArgs ||
        (name.size() > unknown.size() && name.substr(name.size() - unknown.size()) == unknown);
}

// Whether the IPv4 settings NetworkManager saved (SAVED) hold what the
// change sent (SENT): a profile that cannot have IPv4 settings of its own
// (a port of a bridge, a bond or a team) loses them without an error.
bool kept(const Ipv4Change& change, const nm::Settings& sent, const Properties& saved)
{
    const nm::Setting* ipv4 = nm::settingOf(sent, "ipv4");
    const nm::SettingValue* method = ipv4 ? nm::valueOf(*ipv4, "method") : nullptr;
    if (nm::textOf(saved, "ipv4.method") != (method ? method->text : std::string("auto"))) {
        return false;
    }
    if (change.kind == Ipv4Change::Kind::Automatic) {
        return true;
    }
    const auto data = saved.find("ipv4.address-data");
    if (data == saved.end()) {
        return false;
    }
    for (const auto& record : data->second.records) {
        const auto address = record.find("address");
        if (address != record.end() && address->second == change.addresses.front().address) {
            return true;
        }
    }
    return false;
}

class Writer {
public:
    Writer(Bus& bus, const Options& options) : bus_(bus), options_(options) { }

    // The device and the profile of a change, found together, and which
    // profile the device runs: this one, none, or another, which fails
    // before anything changed. Their paths, the profile's settings and
    // version, and whether polkit would ask about changing it, are kept for
    // the change.
    std::optional<Error> find(const std::string& device, const std::string& uuid)
    {
        device_ = device;
        uuid_ = uuid;
        const auto found =
            bus_.ask({Call{nm::managerPath, nm::service, "GetDeviceByIpIface",
                           [&device](sd_bus_message* m) { return sd_bus_message_append(m, "s", device.c_str()); }},
                      Call{nm::settingsPath, nm::settingsInterface, "GetConnectionByUuid",
                           [&uuid](sd_bus_message* m) { return sd_bus_message_append(m, "s", uuid.c_str()); }}});
        if (found[1].failed()) {
            return nm::failureOf(found[1], uuid, bus_.timeoutMicroseconds());
        }
        if (!nm::readPath(found[1], profilePath_)) {
            return nm::malformed("GetConnectionByUuid");
        }
        std::string byName;
        const bool foundByName = !found[0].failed() && nm::readPath(found[0], byName);
        if (foundByName) {
            devicePath_ = byName;
        }
        std::vector<Call> calls = profileCalls();
        if (foundByName) {
            calls.push_back(nm::get(devicePath_, nm::deviceInterface, "Interface"));
            calls.push_back(appliedConnection());
        }
        auto answers = bus_.ask(calls);
        if (auto error = readProfile(answers)) {
            return error;
        }
        Properties named;
        const bool sameName = foundByName && !answers[3].failed() &&
            nm::readProperty(answers[3].reply.get(), "Interface", named) && nm::textOf(named, "Interface") == device;
        if (sameName) {
            return readApplied(answers[4]);
        }
        Properties properties;
        if (auto error = nm::findDevice(bus_, device, devicePath_, properties)) {
            return error;
        }
        return readApplied(bus_.ask({appliedConnection()})[0]);
    }

    // Where polkit would ask the person about this change, asks it first,
    // with a save of the profile as it is (NetworkManager keeps the answer
    // for this process), and reads the profile and what the device runs
    // again: what another program changed while the person answered is then
    // part of what this change keeps. Fails before anything changed where
    // the device moved meanwhile, and where polkit would ask again for the
    // change itself on a NetworkManager that keeps no version of a profile.
    std::optional<Error> authorise()
    {
        step("modify");
        if (mayChange_) {
            return std::nullopt;
        }
        const auto answer =
            bus_.ask({Call{profilePath_, profileInterface, "Update2",
                           [](sd_bus_message* m) { return sd_bus_message_append(m, "a{sa{sv}}ua{sv}", 0, 0u, 0); },
                           options_.changeMicroseconds, true}});
        if (answer[0].failed()) {
            return nm::failureOf(answer[0], uuid_, options_.changeMicroseconds);
        }
        const bool ranIt = runsProfile_;
        std::vector<Call> calls = profileCalls();
        calls.push_back(appliedConnection());
        auto answers = bus_.ask(calls);
        if (auto error = readProfile(answers)) {
            return error;
        }
        if (auto error = readApplied(answers[3])) {
            return error;
        }
        if (ranIt && !runsProfile_) {
            return Error{Failure::Other,
                         "Error: " + device_ + " stopped running " + uuid_ +
                             " while polkit was asking; nothing was changed."};
        }
        if (!mayChange_ && !version_) {
            return Error{Failure::Other,
                         "Error: polkit would ask again for the change of " + uuid_ +
                             ", and this NetworkManager cannot tell an edit another program made meanwhile; "
                             "nothing was changed."};
        }
        return std::nullopt;
    }

    // Saves the profile with the change made to its settings, refused where
    // it changed since it was read (NetworkManager 1.44 on), and reads it
    // back: a change NetworkManager dropped fails.
    std::optional<Error> modify(const Ipv4Change& change)
    {
        const nm::Rewrite rewritten = nm::rewrite(settings_, change);
        if (!rewritten.refused.empty()) {
            return Error{Failure::Other, "Error: " + uuid_ + ": " + rewritten.refused + "; nothing was changed."};
        }
        const auto answer =
            bus_.ask({Call{profilePath_, profileInterface, "Update2",
                           [&](sd_bus_message* m) {
                               int r = nm::appendSettingValues(m, rewritten.settings);
                               r = r < 0 ? r : sd_bus_message_append(m, "u", saveToDisk);
                               if (r >= 0 && version_) {
                                   return sd_bus_message_append(m, "a{sv}", 1, "version-id", "t", *version_);
                               }
                               return r < 0 ? r : sd_bus_message_append(m, "a{sv}", 0);
                           },
                           options_.changeMicroseconds, true}});
        if (answer[0].failed()) {
            if (answer[0].errorMessage.find("version-id") != std::string::npos) {
                return Error{Failure::Other,
                             "Error: " + uuid_ +
                                 " was changed by another program since it was read; nothing was changed (" +
                                 answer[0].errorMessage + ")."};
            }
            return nm::failureOf(answer[0], uuid_, options_.changeMicroseconds);
        }
        const auto readBack = bus_.ask({Call{profilePath_, profileInterface, "GetSettings", {}}});
        Properties saved;
        if (readBack[0].failed()) {
            return nm::failureOf(readBack[0], uuid_, bus_.timeoutMicroseconds());
        }
        if (!nm::readSettings(readBack[0].reply.get(), saved)) {
            return nm::malformed("GetSettings");
        }
        if (!kept(change, rewritten.settings, saved)) {
            return Error{
                Failure::Other,
                "Error: NetworkManager saved " + uuid_ + " without the IPv4 settings sent (its ipv4.method is '" +
                    nm::textOf(saved, "ipv4.method") + "'): a port of a bridge, bond or team has none of its own."};
        }
        return std::nullopt;
    }

    // Adds a wired profile for DEVICE, named after it, automatic, and saves
    // it; prints "added UUID".
    std::optional<Error> add(const std::string& device)
    {
        device_ = device;
        Properties properties;
        if (auto error = nm::findDevice(bus_, device, devicePath_, properties)) {
            return error;
        }
        uuid_ = newUuid();
        if (uuid_.empty()) {
            return Error{Failure::Other, "Error: no random UUID could be made for the new profile."};
        }
        step("add");
        const auto answer =
            bus_.ask({Call{nm::settingsPath, nm::settingsInterface, "AddConnection2",
                           [&](sd_bus_message* m) {
                               const int r = sd_bus_message_append(
                                   m, "a{sa{sv}}", 3, "connection", 5, "id", "s", device.c_str(), "uuid", "s",
                                   uuid_.c_str(), "type", "s", "802-3-ethernet", "interface-name", "s", device.c_str(),
                                   "autoconnect", "b", 1, "802-3-ethernet", 0, "ipv4", 1, "method", "s", "auto");
                               return r < 0 ? r : sd_bus_message_append(m, "ua{sv}", saveToDisk, 0);
                           },
                           options_.changeMicroseconds, true}});
        if (answer[0].failed()) {
            return nm::failureOf(answer[0], device, options_.changeMicroseconds);
        }
        if (!nm::readPath(answer[0], profilePath_)) {
            return nm::malformed("AddConnection2");
        }
        step("added " + uuid_);
        runsProfile_ = false;
        return std::nullopt;
    }

    // Applies the profile to the device. One the device runs is reapplied,
    // which keeps the link up, as the device applied it when read (its
    // version): one that moved to another profile, or had this one applied
    // again, meanwhile fails. Where NetworkManager cannot reapply this
    // change, or does not show SHOWN (an address; empty: none to await)
    // within --show-wait of reapplying it, the profile is activated on a
    // device that still runs it. A device that runs none is activated.
    std::optional<Error> apply(const std::string& shown)
    {
        if (!runsProfile_) {
            return activate();
        }
        step("reapply");
        const auto reapplied = bus_.ask(
            {Call{devicePath_, nm::deviceInterface, "Reapply",
                  [this](sd_bus_message* m) { return sd_bus_message_append(m, "a{sa{sv}}tu", 0, appliedVersion_, 0u); },
                  options_.applyMicroseconds, true}});
        if (!reapplied[0].failed()) {
            bool seen = shown.empty();
            if (auto error = seen ? std::nullopt : awaitAddress(shown, seen)) {
                return error;
            }
            return seen ? std::nullopt : activateItsOwn();
        }
        if (reapplied[0].errorName == nm::incompatibleConnection) {
            return activateItsOwn();
        }
        if (reapplied[0].errorName == nm::versionIdMismatch || reapplied[0].errorName == nm::notActive) {
            return Error{Failure::Other,
                         "Error: what " + device_ + " runs changed since it was read; " + uuid_ +
                             " was changed and not applied (" + reapplied[0].errorMessage + ")."};
        }
        return nm::failureOf(reapplied[0], device_, options_.applyMicroseconds);
    }

private:
    // The profile's settings and version, and what polkit would answer a
    // change of it: the first three calls of the batches readProfile reads.
    std::vector<Call> profileCalls() const
    {
        return {Call{profilePath_, profileInterface, "GetSettings", {}},
                nm::get(profilePath_, profileInterface, "VersionId"),
                Call{nm::managerPath, nm::service, "GetPermissions", {}}};
    }

    // Reads the answers to profileCalls() into the settings, the version
    // and mayChange_. A version that could not be read fails: the change
    // would go out unguarded.
    std::optional<Error> readProfile(std::vector<Answer>& answers)
    {
        if (answers[0].failed()) {
            return nm::failureOf(answers[0], uuid_, bus_.timeoutMicroseconds());
        }
        present_.clear();
        settings_.clear();
        if (!nm::readSettings(answers[0].reply.get(), present_) ||
            sd_bus_message_rewind(answers[0].reply.get(), true) < 0 ||
            nm::readSettingValues(answers[0].reply.get(), settings_) < 0) {
            return nm::malformed("GetSettings");
        }
        version_.reset();
        if (answers[1].failed() && !noSuchProperty(answers[1])) {
            return nm::failureOf(answers[1], uuid_ + "'s version", bus_.timeoutMicroseconds());
        }
        std::uint64_t version = 0;
        if (!answers[1].failed()) {
            if (sd_bus_message_read(answers[1].reply.get(), "v", "t", &version) < 0) {
                return nm::malformed("the profile's version");
            }
            version_ = version;
        }
        if (answers[2].failed()) {
            return nm::failureOf(answers[2], "the permissions", bus_.timeoutMicroseconds());
        }
        // A profile of the person's own (connection.permissions) is changed
        // under another action than one of the system's.
        const auto owners = present_.find("connection.permissions");
        const bool own = owners != present_.end() && !owners->second.texts.empty();
        const std::string action =
            std::string("org.freedesktop.NetworkManager.settings.modify.") + (own ? "own" : "system");
        std::vector<std::pair<std::string, std::string>> permissions;
        if (!nm::readPermissionAnswers(answers[2].reply.get(), permissions)) {
            return nm::malformed("GetPermissions");
        }
        mayChange_ = false;
        for (const auto& [name, result] : permissions) {
            mayChange_ = mayChange_ || (name == action && result == "yes");
        }
        return std::nullopt;
    }

    // What the device applied, and its version.
    Call appliedConnection() const
    {
        return Call{devicePath_, nm::deviceInterface, "GetAppliedConnection",
                    [](sd_bus_message* m) { return sd_bus_message_append(m, "u", 0u); }};
    }

    // Sets runsProfile_ and appliedVersion_ from the answer to
    // appliedConnection(): the device runs this profile or none; one that
    // runs another fails before anything changed.
    std::optional<Error> readApplied(const Answer& answer)
    {
        std::string applied;
        if (auto error = appliedProfile(answer, applied)) {
            return error;
        }
        runsProfile_ = !applied.empty();
        if (runsProfile_ && applied != uuid_) {
            return Error{Failure::Other,
                         "Error: " + device_ + " runs another profile (" + applied + ") than " + uuid_ +
                             "; nothing was changed."};
        }
        return std::nullopt;
    }

    // Sets APPLIED to the UUID of the profile the device runs (empty: none)
    // and appliedVersion_ to its version, from the answer to
    // appliedConnection().
    std::optional<Error> appliedProfile(const Answer& answer, std::string& applied)
    {
        applied.clear();
        if (answer.failed() && answer.errorName == nm::notActive) {
            return std::nullopt;
        }
        if (answer.failed()) {
            return nm::failureOf(answer, device_, bus_.timeoutMicroseconds());
        }
        Properties settings;
        if (!nm::readSettings(answer.reply.get(), settings) ||
            sd_bus_message_read(answer.reply.get(), "t", &appliedVersion_) < 0) {
            return nm::malformed("GetAppliedConnection");
        }
        applied = nm::textOf(settings, "connection.uuid");
        return std::nullopt;
    }

    // Waits at most --show-wait for NetworkManager's view of the device
    // to show ADDRESS; sets SEEN when it did.
    std::optional<Error> awaitAddress(const std::string& address, bool& seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.showMilliseconds);
        while (true) {
            const auto config = bus_.ask({nm::get(devicePath_, nm::deviceInterface, "Ip4Config")});
            Properties device;
            if (config[0].failed() && !nm::objectGone(config[0])) {
                return nm::failureOf(config[0], device_, bus_.timeoutMicroseconds());
            }
            if (!config[0].failed() && !nm::readProperty(config[0].reply.get(), "Ip4Config", device)) {
                return nm::malformed("the device's IPv4 configuration");
            }
            const std::string& path = nm::textOf(device, "Ip4Config");
            if (!path.empty() && path != "/") {
                const auto data = bus_.ask({nm::get(path, nm::ip4ConfigInterface, "AddressData")});
                Properties addresses;
                if (data[0].failed() && !nm::objectGone(data[0])) {
                    return nm::failureOf(data[0], device_, bus_.timeoutMicroseconds());
                }
                if (!data[0].failed() && !nm::readProperty(data[0].reply.get(), "AddressData", addresses)) {
                    return nm::malformed("the device's addresses");
                }
                if (const auto found = addresses.find("AddressData"); found != addresses.end()) {
                    for (const auto& record : found->second.records) {
                        const auto shown = record.find("address");
                        if (shown != record.end() && shown->second == address) {
                            seen = true;
                            return std::nullopt;
                        }
                    }
                }
            }
            if (std::chrono::steady_clock::now() + activationPoll > deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(activationPoll);
        }
    }

    // Activates the profile after a reapply that did not take it, on a
    // device that still runs it: one that moved to another profile, or to
    // none, meanwhile is left as it is.
    std::optional<Error> activateItsOwn()
    {
        std::string applied;
        if (auto error = appliedProfile(bus_.ask({appliedConnection()})[0], applied)) {
            return error;
        }
        if (applied != uuid_) {
            return Error{Failure::Other,
                         "Error: " + device_ + " runs " +
                             (applied.empty() ? "no profile" : "another profile (" + applied + ")") + " now; " + uuid_ +
                             " was changed and not applied."};
        }
        return activate();
    }

    std::optional<Error> activate()
    {
        step("activate");
        const auto answer =
            bus_.ask({Call{nm::managerPath, nm::service, "ActivateConnection",
                           [&](sd_bus_message* m) {
                               return sd_bus_message_append(m, "ooo", profilePath_.c_str(), devicePath_.c_str(), "/");
                           },
                           options_.applyMicroseconds, true}});
        if (answer[0].failed()) {
            return nm::failureOf(answer[0], uuid_, options_.applyMicroseconds);
        }
        std::string active;
        if (!nm::readPath(answer[0], active)) {
            return nm::malformed("ActivateConnection");
        }
        return awaitActivation(active);
    }

    // Waits at most --wait for the activation at ACTIVE to be done.
    std::optional<Error> awaitActivation(const std::string& active)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.waitMilliseconds);
        while (options_.waitMilliseconds > 0) {
            const auto answer = bus_.ask({nm::get(active, nm::activeInterface, "State")});
            Properties state;
            if (answer[0].failed() && !nm::objectGone(answer[0])) {
                return nm::failureOf(answer[0], uuid_, bus_.timeoutMicroseconds());
            }
            if (!answer[0].failed() && !nm::readProperty(answer[0].reply.get(), "State", state)) {
                return nm::malformed("the activation's state");
            }
            const std::uint32_t now = answer[0].failed() ? nm::activationDeactivated : nm::numberOf(state, "State");
            if (now == nm::activationActivated) {
                return std::nullopt;
            }
            if (now >= nm::activationDeactivated) {
                return Error{Failure::ActivationFailed,
                             "Error: Connection activation failed: " + uuid_ + " on " + device_ + " ended."};
            }
            if (std::chrono::steady_clock::now() + activationPoll > deadline) {
                return Error{Failure::ActivationTimedOut,
                             "Error: Timeout expired (" + std::to_string(options_.waitMilliseconds / 1000) +
                                 " seconds)"};
            }
            std::this_thread::sleep_for(activationPoll);
        }
        return std::nullopt;
    }

    Bus& bus_;
    Options options_;
    std::string device_;
    std::string uuid_;
    std::string devicePath_;
    std::string profilePath_;
    nm::Settings settings_;
    Properties present_;
    std::optional<std::uint64_t> version_;
    // Whether polkit lets this process change the profile without asking.
    bool mayChange_ = false;
    bool runsProfile_ = false;
    std::uint64_t appliedVersion_ = 0;
};

int usage()
{
    std::fputs("usage: nm_write [--change-timeout SECONDS] [--apply-timeout SECONDS] [--wait SECONDS] "
               "[--show-wait SECONDS] "
               "address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS | "
               "static DEVICE UUID ADDRESSES GATEWAY DNS [METHOD] | automatic DEVICE UUID | add-automatic DEVICE\n",
               stderr);
    return static_cast<int>(Failure::Usage);
}

// Reads the options before the mode; false on one that is not known or
// not a bound.
bool readOptions(std::vector<std::string>& words, Options& options)
{
    std::map<std::string, unsigned long, std::less<>> bounds{{"--change-timeout", options.changeMicroseconds / 1000},
                                                             {"--apply-timeout", options.applyMicroseconds / 1000},
                                                             {"--wait", options.waitMilliseconds},
                                                             {"--show-wait", options.showMilliseconds}};
    if (!readBoundOptions(words, bounds, {"--change-timeout", "--apply-timeout"})) {
        return false;
    }
    options.changeMicroseconds = bounds["--change-timeout"] * 1000ULL;
    options.applyMicroseconds = bounds["--apply-timeout"] * 1000ULL;
    options.waitMilliseconds = bounds["--wait"];
    options.showMilliseconds = bounds["--show-wait"];
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::vector<std::string> words(argv + 1, argv + argc);
    Options options;
    if (!readOptions(words, options)) {
        return usage();
    }
    const auto change = nm::readChangeWords(words);
    if (!change) {
        return usage();
    }
    std::unique_ptr<Bus> connected;
    if (const auto error = Bus::connect(options.applyMicroseconds, connected)) {
        return failWith(*error);
    }
    Writer writer(*connected, options);
    const bool adding = change->mode == "add-automatic";
    std::optional<Error> error = adding ? writer.add(change->device) : writer.find(change->device, change->uuid);
    if (!error && !adding) {
        error = writer.authorise();
    }
    if (!error && !adding) {
        error = writer.modify(change->change);
    }
    if (!error) {
        const bool addressed = change->change.kind != Ipv4Change::Kind::Automatic && !adding;
        error = writer.apply(addressed ? change->change.addresses.front().address : std::string());
    }
    if (error) {
        return failWith(*error);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
