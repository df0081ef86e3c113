// nm_write [OPTIONS] static DEVICE UUID ADDRESSES GATEWAY DNS
// nm_write [OPTIONS] automatic DEVICE UUID
// nm_write [OPTIONS] add-automatic DEVICE
//   OPTIONS: --change-timeout SECONDS --apply-timeout SECONDS --wait SECONDS
//
// Makes a change of NetworkManager's over its D-Bus interface, as nmcli's
// connection modify (or add) and device reapply make it, in one process:
//   static         profile UUID's IPv4 settings become manual, with
//                  ADDRESSES (comma-separated, 192.0.2.5/24), GATEWAY and
//                  DNS (comma-separated; both may be empty)
//   automatic      profile UUID's IPv4 settings become automatic, its manual
//                  addresses, gateway and DNS servers cleared
//   add-automatic  DEVICE, wired, is given a profile of its own name,
//                  automatic, that connects by itself; prints "added UUID"
// then applies the profile to DEVICE: reapply, which keeps the link up,
// and where the device runs no profile or another, an activation that is
// waited for at most --wait seconds (0: until NetworkManager took it).
//
// The profile keeps every setting the change does not name: its settings
// are read whole and sent back with the IPv4 ones replaced, and
// NetworkManager keeps the secrets of a profile whose new settings carry
// none. The change is saved to disk. polkit may ask the person: every
// change allows it, and waits --change-timeout (profiles, default 90) or
// --apply-timeout (the device, and every read; default 10) seconds.
//
// Before each step it prints its name (modify, add, reapply, activate), so
// that a caller that ends it, or that it fails, knows where. Exit status 0,
// or as nmcli's for the same failure (exit_status.h), the reason on
// standard error. Hang-up and termination do not stop it: cut between the
// profile's change and the device's, the profile would hold an address the
// device does not run.
#include <arpa/inet.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <systemd/sd-id128.h>

#include "nm_bus.h"
#include "nm_lookup.h"
#include "printed_text.h"
#include "seconds.h"

namespace {

using nm::Bus;
using nm::Call;
using nm::Failure;
using nm::Properties;
using nm::ReadError;

constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr const char* profileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* activeInterface = "org.freedesktop.NetworkManager.Connection.Active";
// Update2's and AddConnection2's flag: the profile is written to disk.
constexpr std::uint32_t saveToDisk = 0x1;
// An activation's states (NMActiveConnectionState).
constexpr std::uint32_t activated = 2;
constexpr std::uint32_t deactivated = 4;
constexpr auto activationPoll = std::chrono::milliseconds(50);

int failWith(const ReadError& error)
{
    std::fprintf(stderr, "%s\n", nm::visibleText(error.message).c_str());
    return static_cast<int>(error.failure);
}

// Prints the step about to be made, at once: the caller may end the
// program while the step waits.
void step(const std::string& name)
{
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
}

// The IPv4 settings a change gives the profile.
struct Ipv4 {
    std::string method;
    std::vector<std::pair<std::string, std::uint32_t>> addresses;
    std::string gateway;
    std::vector<std::uint32_t> dns; // network byte order, as NetworkManager takes them
};

// The items of a comma-separated list; none in an empty text, an empty
// one after a comma that ends it.
std::vector<std::string_view> commaSeparated(std::string_view text)
{
    std::vector<std::string_view> items;
    if (text.empty()) {
        return items;
    }
    while (true) {
        const std::size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return items;
        }
        text = text.substr(comma + 1);
    }
}

bool ipv4Address(std::string_view text, std::uint32_t* address = nullptr)
{
    in_addr parsed{};
    if (text.empty() || text.size() > 15 || inet_pton(AF_INET, std::string(text).c_str(), &parsed) != 1) {
        return false;
    }
    if (address) {
        *address = parsed.s_addr;
    }
    return true;
}

// Reads ADDRESSES, GATEWAY and DNS as the static mode takes them; false
// when one is not what it should be.
bool staticSettings(std::string_view addresses, std::string_view gateway, std::string_view dns, Ipv4& ipv4)
{
    ipv4.method = "manual";
    for (const std::string_view entry : commaSeparated(addresses)) {
        const std::size_t slash = entry.find('/');
        if (slash == std::string_view::npos || !ipv4Address(entry.substr(0, slash))) {
            return false;
        }
        const std::string_view digits = entry.substr(slash + 1);
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        const auto prefix = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
        if (prefix < 1 || prefix > 32) {
            return false;
        }
        ipv4.addresses.emplace_back(std::string(entry.substr(0, slash)), prefix);
    }
    if (ipv4.addresses.empty() || (!gateway.empty() && !ipv4Address(gateway))) {
        return false;
    }
    ipv4.gateway = gateway;
    for (const std::string_view server : commaSeparated(dns)) {
        std::uint32_t address = 0;
        if (!ipv4Address(server, &address)) {
            return false;
        }
        ipv4.dns.push_back(address);
    }
    return true;
}

// A profile's IPv4 keys the change replaces. Beside a list's current key
// (address-data, route-data) NetworkManager still sends the list's older
// form (addresses, routes), which holds less (no route tables or other
// attributes) and which it would take over the current one were both sent
// back: the older form is left out wherever the current one is there.
bool replaced(std::string_view setting, std::string_view key, const Properties& present)
{
    const std::string prefix = std::string(setting) + ".";
    if (setting == "ipv4" &&
        (key == "method" || key == "addresses" || key == "address-data" || key == "gateway" || key == "dns" ||
         key == "dns-data")) {
        return true;
    }
    if (setting == "ipv4" || setting == "ipv6") {
        return (key == "addresses" && present.count(prefix + "address-data")) ||
            (key == "routes" && present.count(prefix + "route-data"));
    }
    return false;
}

// Opens, in an a{sv} being written, the entry KEY and its variant of
// SIGNATURE; closeEntry closes both (or a setting's entry and its a{sv}).
// Each returns sd-bus's negative errno on failure.
int openEntry(sd_bus_message* out, const char* key, const char* signature)
{
    int r = sd_bus_message_open_container(out, 'e', "sv");
    r = r < 0 ? r : sd_bus_message_append(out, "s", key);
    return r < 0 ? r : sd_bus_message_open_container(out, 'v', signature);
}

int closeEntry(sd_bus_message* out)
{
    const int r = sd_bus_message_close_container(out);
    return r < 0 ? r : sd_bus_message_close_container(out);
}

int appendIpv4Keys(sd_bus_message* out, const Ipv4& ipv4)
{
    int r = sd_bus_message_append(out, "{sv}", "method", "s", ipv4.method.c_str());
    if (r >= 0 && !ipv4.addresses.empty()) {
        r = openEntry(out, "address-data", "aa{sv}");
        r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "a{sv}");
        for (const auto& [address, prefix] : ipv4.addresses) {
            r = r < 0 ? r
                      : sd_bus_message_append(out, "a{sv}", 2, "address", "s", address.c_str(), "prefix", "u", prefix);
        }
        r = r < 0 ? r : sd_bus_message_close_container(out);
        r = r < 0 ? r : closeEntry(out);
    }
    if (r >= 0 && !ipv4.gateway.empty()) {
        r = sd_bus_message_append(out, "{sv}", "gateway", "s", ipv4.gateway.c_str());
    }
    if (r >= 0 && !ipv4.dns.empty()) {
        r = openEntry(out, "dns", "au");
        r = r < 0 ? r : sd_bus_message_append_array(out, 'u', ipv4.dns.data(), ipv4.dns.size() * sizeof(std::uint32_t));
        r = r < 0 ? r : closeEntry(out);
    }
    return r;
}

// Copies one setting's a{sv} from IN to OUT, leaving out the keys the
// change replaces.
int copySetting(sd_bus_message* out, sd_bus_message* in, std::string_view setting, const Properties& present)
{
    int r = sd_bus_message_enter_container(in, 'a', "{sv}");
    while (r >= 0 && (r = sd_bus_message_enter_container(in, 'e', "sv")) > 0) {
        const char* key = nullptr;
        r = sd_bus_message_read(in, "s", &key);
        if (r >= 0 && replaced(setting, key, present)) {
            r = sd_bus_message_skip(in, "v");
        } else if (r >= 0) {
            r = sd_bus_message_open_container(out, 'e', "sv");
            r = r < 0 ? r : sd_bus_message_append(out, "s", key);
            r = r < 0 ? r : sd_bus_message_copy(out, in, false);
            r = r < 0 ? r : sd_bus_message_close_container(out);
        }
        r = r < 0 ? r : sd_bus_message_exit_container(in);
    }
    return r < 0 ? r : sd_bus_message_exit_container(in);
}

// Opens, in an a{sa{sv}} being written, the entry of setting NAME and its
// a{sv}.
int openSetting(sd_bus_message* out, const char* name)
{
    int r = sd_bus_message_open_container(out, 'e', "sa{sv}");
    r = r < 0 ? r : sd_bus_message_append(out, "s", name);
    return r < 0 ? r : sd_bus_message_open_container(out, 'a', "{sv}");
}

// Appends to OUT the a{sa{sv}} of the GetSettings reply IN, its IPv4 keys
// those of IPV4; PRESENT holds the reply's keys ("setting.key").
int appendChangedSettings(sd_bus_message* out, sd_bus_message* in, const Properties& present, const Ipv4& ipv4)
{
    bool ipv4Written = false;
    int r = sd_bus_message_rewind(in, true);
    r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "{sa{sv}}");
    r = r < 0 ? r : sd_bus_message_enter_container(in, 'a', "{sa{sv}}");
    while (r >= 0 && (r = sd_bus_message_enter_container(in, 'e', "sa{sv}")) > 0) {
        const char* name = nullptr;
        r = sd_bus_message_read(in, "s", &name);
        const std::string setting = name ? name : "";
        r = r < 0 ? r : openSetting(out, setting.c_str());
        r = r < 0 ? r : copySetting(out, in, setting, present);
        if (r >= 0 && setting == "ipv4") {
            r = appendIpv4Keys(out, ipv4);
            ipv4Written = true;
        }
        r = r < 0 ? r : closeEntry(out);
        r = r < 0 ? r : sd_bus_message_exit_container(in);
    }
    r = r < 0 ? r : sd_bus_message_exit_container(in);
    if (r >= 0 && !ipv4Written) {
        r = openSetting(out, "ipv4");
        r = r < 0 ? r : appendIpv4Keys(out, ipv4);
        r = r < 0 ? r : closeEntry(out);
    }
    return r < 0 ? r : sd_bus_message_close_container(out);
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
};

class Writer {
public:
    Writer(Bus& bus, const Options& options) : bus_(bus), options_(options) { }

    // The device and the profile of a change, found together; their paths
    // and the profile's settings are kept for the change.
    std::optional<ReadError> find(const std::string& device, const std::string& uuid)
    {
        device_ = device;
        uuid_ = uuid;
        const auto found =
            bus_.ask({Call{nm::managerPath, nm::service, "GetDeviceByIpIface",
                           [&device](sd_bus_message* m) { return sd_bus_message_append(m, "s", device.c_str()); }},
                      Call{nm::settingsPath, settingsInterface, "GetConnectionByUuid",
                           [&uuid](sd_bus_message* m) { return sd_bus_message_append(m, "s", uuid.c_str()); }}});
        if (found[1].failed()) {
            if (found[1].errorName == "org.freedesktop.NetworkManager.Settings.InvalidConnection") {
                return ReadError{Failure::NotFound, "Error: " + uuid + " - no such connection profile."};
            }
            return nm::failureOf(found[1], uuid, bus_.timeoutMicroseconds());
        }
        if (!nm::readPath(found[1], profilePath_)) {
            return nm::malformed("GetConnectionByUuid");
        }
        std::vector<Call> calls{Call{profilePath_, profileInterface, "GetSettings", {}}};
        if (!found[0].failed() && nm::readPath(found[0], devicePath_)) {
            calls.push_back(nm::get(devicePath_, nm::deviceInterface, "Interface"));
        }
        auto answers = bus_.ask(calls);
        if (answers[0].failed()) {
            return nm::failureOf(answers[0], uuid, bus_.timeoutMicroseconds());
        }
        if (!nm::readSettings(answers[0].reply.get(), present_)) {
            return nm::malformed("GetSettings");
        }
        settings_ = std::move(answers[0].reply);
        Properties named;
        const bool sameName = answers.size() > 1 && !answers[1].failed() &&
            nm::readProperty(answers[1].reply.get(), "Interface", named) && nm::textOf(named, "Interface") == device;
        if (!sameName) {
            Properties properties;
            return nm::findDevice(bus_, device, devicePath_, properties);
        }
        return std::nullopt;
    }

    // Saves the profile with IPV4 as its IPv4 settings.
    std::optional<ReadError> modify(const Ipv4& ipv4)
    {
        step("modify");
        const auto answer = bus_.ask({Call{profilePath_, profileInterface, "Update2",
                                           [&](sd_bus_message* m) {
                                               const int r = appendChangedSettings(m, settings_.get(), present_, ipv4);
                                               return r < 0 ? r : sd_bus_message_append(m, "ua{sv}", saveToDisk, 0);
                                           },
                                           options_.changeMicroseconds, true}});
        return answer[0].failed() ? std::optional(nm::failureOf(answer[0], uuid_, options_.changeMicroseconds))
                                  : std::nullopt;
    }

    // Adds a wired profile for DEVICE, named after it, automatic, and saves
    // it; prints "added UUID".
    std::optional<ReadError> add(const std::string& device)
    {
        device_ = device;
        Properties properties;
        if (auto error = nm::findDevice(bus_, device, devicePath_, properties)) {
            return error;
        }
        uuid_ = newUuid();
        if (uuid_.empty()) {
            return ReadError{Failure::Other, "Error: no random UUID could be made for the new profile."};
        }
        step("add");
        const auto answer =
            bus_.ask({Call{nm::settingsPath, settingsInterface, "AddConnection2",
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
        return std::nullopt;
    }

    // Applies the profile to the device: reapply, else an activation.
    std::optional<ReadError> apply()
    {
        step("reapply");
        const auto reapplied = bus_.ask(
            {Call{devicePath_, nm::deviceInterface, "Reapply",
                  [](sd_bus_message* m) { return sd_bus_message_append(m, "a{sa{sv}}tu", 0, UINT64_C(0), 0u); },
                  options_.applyMicroseconds, true}});
        if (!reapplied[0].failed()) {
            return std::nullopt;
        }
        // One that did not answer in time ends it: activating instead would
        // wait as long again.
        auto failure = nm::failureOf(reapplied[0], device_, options_.applyMicroseconds);
        if (failure.failure == Failure::TimedOut) {
            return failure;
        }
        return activate();
    }

private:
    std::optional<ReadError> activate()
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
    std::optional<ReadError> awaitActivation(const std::string& active)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.waitMilliseconds);
        while (options_.waitMilliseconds > 0) {
            const auto answer = bus_.ask({nm::get(active, activeInterface, "State")});
            Properties state;
            if (answer[0].failed() && !nm::objectGone(answer[0])) {
                return nm::failureOf(answer[0], uuid_, bus_.timeoutMicroseconds());
            }
            if (!answer[0].failed() && !nm::readProperty(answer[0].reply.get(), "State", state)) {
                return nm::malformed("the activation's state");
            }
            const std::uint32_t now = answer[0].failed() ? deactivated : nm::numberOf(state, "State");
            if (now == activated) {
                return std::nullopt;
            }
            if (now >= deactivated) {
                return ReadError{Failure::Other,
                                 "Error: Connection activation failed: " + uuid_ + " on " + device_ + " ended."};
            }
            if (std::chrono::steady_clock::now() + activationPoll > deadline) {
                return ReadError{Failure::Other,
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
    nm::Message settings_;
    Properties present_;
};

int usage()
{
    std::fputs("usage: nm_write [--change-timeout SECONDS] [--apply-timeout SECONDS] [--wait SECONDS] "
               "static DEVICE UUID ADDRESSES GATEWAY DNS | automatic DEVICE UUID | add-automatic DEVICE\n",
               stderr);
    return static_cast<int>(Failure::Usage);
}

// Reads the options before the mode; false on one that is not known or
// not a bound.
bool readOptions(std::vector<std::string>& words, Options& options)
{
    while (words.size() >= 2 && words[0].rfind("--", 0) == 0) {
        const std::string& value = words[1];
        const unsigned long milliseconds = value == "0" ? 0 : parseMilliseconds(value);
        if (words[0] == "--change-timeout" && milliseconds > 0) {
            options.changeMicroseconds = milliseconds * 1000ULL;
        } else if (words[0] == "--apply-timeout" && milliseconds > 0) {
            options.applyMicroseconds = milliseconds * 1000ULL;
        } else if (words[0] == "--wait" && (milliseconds > 0 || value == "0")) {
            options.waitMilliseconds = milliseconds;
        } else {
            return false;
        }
        words.erase(words.begin(), words.begin() + 2);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::vector<std::string> words(argv + 1, argv + argc);
    Options options;
    if (!readOptions(words, options) || words.empty()) {
        return usage();
    }
    const std::string mode = words[0];
    Ipv4 ipv4;
    const bool wellFormed =
        (mode == "static" && words.size() == 6 && staticSettings(words[3], words[4], words[5], ipv4)) ||
        (mode == "automatic" && words.size() == 3) || (mode == "add-automatic" && words.size() == 2);
    if (!wellFormed) {
        return usage();
    }
    if (mode == "automatic") {
        ipv4.method = "auto";
    }
    auto connected = Bus::connect(options.applyMicroseconds);
    if (auto* error = std::get_if<ReadError>(&connected)) {
        return failWith(*error);
    }
    Writer writer(*std::get<std::unique_ptr<Bus>>(connected), options);
    std::optional<ReadError> error = mode == "add-automatic" ? writer.add(words[1]) : writer.find(words[1], words[2]);
    if (!error && mode != "add-automatic") {
        error = writer.modify(ipv4);
    }
    if (!error) {
        error = writer.apply();
    }
    if (error) {
        return failWith(*error);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
