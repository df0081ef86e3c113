// nm_write [OPTIONS] address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS
// nm_write [OPTIONS] static DEVICE UUID ADDRESSES GATEWAY DNS
// nm_write [OPTIONS] automatic DEVICE UUID
// nm_write [OPTIONS] add-automatic DEVICE
//   OPTIONS: --change-timeout SECONDS --apply-timeout SECONDS --wait SECONDS
//
// Makes a change of NetworkManager's over its D-Bus interface, as nmcli's
// connection modify (or add) and device reapply make it, in one process:
//   address        in profile UUID, ADDRESS/PREFIX takes the place of the
//                  address REPLACED (keeping its label), or comes first
//                  where the profile has no such address; the profile's
//                  other addresses stay. A manual profile keeps everything
//                  else; one that is not manual yet becomes manual with
//                  GATEWAY and DNS (a lease's)
//   static         profile UUID's IPv4 settings become manual, with
//                  ADDRESSES (comma-separated, 192.0.2.5/24), GATEWAY and
//                  DNS (comma-separated, each 192.0.2.53 or
//                  192.0.2.53#name for DNS over TLS; both may be empty)
//   automatic      profile UUID's IPv4 settings become automatic, its manual
//                  addresses, gateway and DNS servers cleared
//   add-automatic  DEVICE, wired, is given a profile of its own name,
//                  automatic, that connects by itself; prints "added UUID"
// then applies the profile to DEVICE.
//
// Only the profile the device runs is changed, or the one asked for where
// the device runs none; a device that runs another fails before anything
// changed. The profile keeps every setting the change does not name: its
// settings are read whole and sent back with the named IPv4 keys replaced
// and the older form of a key left out where NetworkManager sent the
// current one, and NetworkManager keeps the secrets of a profile whose new
// settings carry none. The change is saved to disk, refused where the
// profile changed since it was read (NetworkManager 1.44 on), and read
// back: one NetworkManager dropped (a port of a bridge has no IPv4
// settings) fails. A device that runs the profile has it reapplied, as
// applied when read (its version id), which keeps the link up; a device
// that runs none, or cannot take the change while it runs, is activated,
// the activation waited for at most --wait seconds (0: until
// NetworkManager took it). A refused reapply ends the change.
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
#include "nm_properties.h"
#include "seconds.h"

namespace {

using nm::Answer;
using nm::Bus;
using nm::Call;
using nm::Error;
using nm::Failure;
using nm::failWith;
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

// What a change does to the profile's IPv4 settings.
struct Ipv4 {
    enum class Kind {
        Address, // one address replaced; the rest of a manual profile kept
        Static, // the whole manual configuration given (the way back)
        Automatic, // automatic, its manual addresses and gateway cleared
    };
    Kind kind = Kind::Automatic;
    // Address: the address and prefix that replace REPLACED; Static: every
    // address, in order.
    std::vector<std::pair<std::string, std::uint32_t>> addresses;
    std::string replaced;
    // Static, and Address on a profile that is not manual yet: the gateway
    // and DNS servers ("192.0.2.53" or "192.0.2.53#dns.example") it gets.
    std::string gateway;
    std::vector<std::string> dns;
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

bool ipv4Address(std::string_view text)
{
    in_addr parsed{};
    return !text.empty() && text.size() <= 15 && inet_pton(AF_INET, std::string(text).c_str(), &parsed) == 1;
}

// A DNS server as NetworkManager's dns-data holds one: an IPv4 address,
// optionally followed by # and the server's name for DNS over TLS.
bool dnsServer(std::string_view text)
{
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos) {
        return ipv4Address(text);
    }
    const std::string_view name = text.substr(hash + 1);
    return ipv4Address(text.substr(0, hash)) && !name.empty() && name.size() <= 253 &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
        std::string_view::npos;
}

// Reads ADDRESSES (comma-separated, 192.0.2.5/24) into ipv4.addresses;
// false when one is not what it should be.
bool addressList(std::string_view addresses, Ipv4& ipv4)
{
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
    return !ipv4.addresses.empty();
}

// Reads GATEWAY and DNS (comma-separated); false when one is not what it
// should be.
bool gatewayAndDns(std::string_view gateway, std::string_view dns, Ipv4& ipv4)
{
    if (!gateway.empty() && !ipv4Address(gateway)) {
        return false;
    }
    ipv4.gateway = gateway;
    for (const std::string_view server : commaSeparated(dns)) {
        if (!dnsServer(server)) {
            return false;
        }
        ipv4.dns.emplace_back(server);
    }
    return true;
}

// The older form of a list or a name that NetworkManager still sends beside
// the current one, and which it would take over the current one were both
// sent back, though it holds less (no route tables or labels, no DNS server
// names): setting, older key, current key.
struct OlderKey {
    std::string_view setting; // empty: every setting
    std::string_view older;
    std::string_view current;
};
constexpr OlderKey olderKeys[] = {
    {"ipv4", "addresses", "address-data"},
    {"ipv4", "routes", "route-data"},
    {"ipv4", "dns", "dns-data"},
    {"ipv6", "addresses", "address-data"},
    {"ipv6", "routes", "route-data"},
    {"ipv6", "dns", "dns-data"},
    {"connection", "master", "controller"},
    {"connection", "slave-type", "port-type"},
    {"connection", "autoconnect-slaves", "autoconnect-ports"},
    {"", "mac-address-blacklist", "mac-address-denylist"},
};

bool olderBesideCurrent(std::string_view setting, std::string_view key, const Properties& present)
{
    for (const OlderKey& pair : olderKeys) {
        if ((pair.setting.empty() || pair.setting == setting) && pair.older == key &&
            present.count(std::string(setting) + "." + std::string(pair.current))) {
            return true;
        }
    }
    return false;
}

// How a change treats the profile's IPv4 keys, decided once the profile
// is read: each key is kept as it came, or left out and written anew.
struct Ipv4Plan {
    bool method = true; // ipv4.method written anew
    bool addresses = true; // address-data written anew (Static, Automatic)
    bool editAddresses = false; // address-data copied with the one address replaced (Address)
    bool gateway = true;
    bool dns = true;
};

Ipv4Plan planFor(const Ipv4& ipv4, const Properties& present)
{
    Ipv4Plan plan;
    if (ipv4.kind == Ipv4::Kind::Address) {
        plan.addresses = false;
        plan.editAddresses = true;
        // A profile that is manual already keeps its gateway and DNS servers
        // exactly as they are (names, its own choice of none); one on a
        // lease gets the lease's.
        if (nm::textOf(present, "ipv4.method") == "manual") {
            plan.method = plan.gateway = plan.dns = false;
        }
    }
    return plan;
}

bool replaced(std::string_view setting, std::string_view key, const Properties& present, const Ipv4Plan& plan)
{
    if (setting == "ipv4") {
        if ((key == "method" && plan.method) || (key == "gateway" && plan.gateway) ||
            ((key == "dns" || key == "dns-data") && plan.dns) ||
            ((key == "addresses" || key == "address-data") && plan.addresses) ||
            (key == "addresses" && plan.editAddresses)) {
            return true;
        }
    }
    return olderBesideCurrent(setting, key, present);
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

int appendAddressRecord(sd_bus_message* out, const std::pair<std::string, std::uint32_t>& address)
{
    return sd_bus_message_append(out, "a{sv}", 2, "address", "s", address.first.c_str(), "prefix", "u", address.second);
}

std::string_view addressOf(const nm::Strings& record)
{
    const auto found = record.find("address");
    return found == record.end() ? std::string_view() : std::string_view(found->second);
}

// Copies the address-data variant of IN (its records also read as RECORDS)
// to OUT with the change's address in it: in place of the record of
// ipv4.replaced, keeping that record's other attributes (its label), else
// first; any other record of the same address is left out.
int copyEditedAddresses(sd_bus_message* out, sd_bus_message* in, const nm::Fields& records, const Ipv4& ipv4)
{
    const auto& [address, prefix] = ipv4.addresses.front();
    std::size_t replaceAt = 0;
    while (replaceAt < records.size() && (ipv4.replaced.empty() || addressOf(records[replaceAt]) != ipv4.replaced)) {
        ++replaceAt;
    }
    int r = sd_bus_message_open_container(out, 'v', "aa{sv}");
    r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "a{sv}");
    if (r >= 0 && replaceAt == records.size()) {
        r = appendAddressRecord(out, ipv4.addresses.front());
    }
    r = r < 0 ? r : sd_bus_message_enter_container(in, 'v', "aa{sv}");
    r = r < 0 ? r : sd_bus_message_enter_container(in, 'a', "a{sv}");
    for (std::size_t i = 0; r >= 0 && sd_bus_message_at_end(in, false) == 0; ++i) {
        if (i != replaceAt && i < records.size() && addressOf(records[i]) == address) {
            r = sd_bus_message_skip(in, "a{sv}");
            continue;
        }
        r = sd_bus_message_enter_container(in, 'a', "{sv}");
        r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "{sv}");
        while (r >= 0 && (r = sd_bus_message_enter_container(in, 'e', "sv")) > 0) {
            const char* key = nullptr;
            r = sd_bus_message_read(in, "s", &key);
            const std::string_view name = key ? key : "";
            if (r >= 0 && i == replaceAt && name == "address") {
                r = sd_bus_message_skip(in, "v");
                r = r < 0 ? r : sd_bus_message_append(out, "{sv}", "address", "s", address.c_str());
            } else if (r >= 0 && i == replaceAt && name == "prefix") {
                r = sd_bus_message_skip(in, "v");
                r = r < 0 ? r : sd_bus_message_append(out, "{sv}", "prefix", "u", prefix);
            } else if (r >= 0) {
                r = sd_bus_message_open_container(out, 'e', "sv");
                r = r < 0 ? r : sd_bus_message_append(out, "s", key);
                r = r < 0 ? r : sd_bus_message_copy(out, in, false);
                r = r < 0 ? r : sd_bus_message_close_container(out);
            }
            r = r < 0 ? r : sd_bus_message_exit_container(in);
        }
        r = r < 0 ? r : sd_bus_message_close_container(out);
        r = r < 0 ? r : sd_bus_message_exit_container(in);
    }
    r = r < 0 ? r : sd_bus_message_exit_container(in);
    r = r < 0 ? r : sd_bus_message_exit_container(in);
    r = r < 0 ? r : sd_bus_message_close_container(out);
    return r < 0 ? r : sd_bus_message_close_container(out);
}

// Appends the IPv4 keys the plan writes anew.
int appendIpv4Keys(sd_bus_message* out, const Ipv4& ipv4, const Ipv4Plan& plan, bool addressesWritten)
{
    int r = 0;
    if (plan.method) {
        r = sd_bus_message_append(out, "{sv}", "method", "s", ipv4.kind == Ipv4::Kind::Automatic ? "auto" : "manual");
    }
    const bool newAddresses =
        (plan.addresses && ipv4.kind == Ipv4::Kind::Static) || (plan.editAddresses && !addressesWritten);
    if (r >= 0 && newAddresses) {
        r = openEntry(out, "address-data", "aa{sv}");
        r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "a{sv}");
        for (const auto& address : ipv4.addresses) {
            r = r < 0 ? r : appendAddressRecord(out, address);
        }
        r = r < 0 ? r : sd_bus_message_close_container(out);
        r = r < 0 ? r : closeEntry(out);
    }
    if (r >= 0 && plan.gateway && !ipv4.gateway.empty()) {
        r = sd_bus_message_append(out, "{sv}", "gateway", "s", ipv4.gateway.c_str());
    }
    if (r >= 0 && plan.dns && !ipv4.dns.empty()) {
        r = openEntry(out, "dns-data", "as");
        r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "s");
        for (const std::string& server : ipv4.dns) {
            r = r < 0 ? r : sd_bus_message_append(out, "s", server.c_str());
        }
        r = r < 0 ? r : sd_bus_message_close_container(out);
        r = r < 0 ? r : closeEntry(out);
    }
    return r;
}

// Copies one setting's a{sv} from IN to OUT, leaving out the keys the
// change replaces; an Address change's addresses are edited on the way.
// Sets addressesWritten when they were.
int copySetting(sd_bus_message* out, sd_bus_message* in, std::string_view setting, const Properties& present,
                const Ipv4& ipv4, const Ipv4Plan& plan, bool& addressesWritten)
{
    int r = sd_bus_message_enter_container(in, 'a', "{sv}");
    while (r >= 0 && (r = sd_bus_message_enter_container(in, 'e', "sv")) > 0) {
        const char* key = nullptr;
        r = sd_bus_message_read(in, "s", &key);
        if (r >= 0 && replaced(setting, key, present, plan)) {
            r = sd_bus_message_skip(in, "v");
        } else if (r >= 0) {
            r = sd_bus_message_open_container(out, 'e', "sv");
            r = r < 0 ? r : sd_bus_message_append(out, "s", key);
            if (setting == "ipv4" && plan.editAddresses && std::string_view(key) == "address-data") {
                const auto records = present.find("ipv4.address-data");
                r = r < 0 ? r : copyEditedAddresses(out, in, records->second.records, ipv4);
                addressesWritten = true;
            } else {
                r = r < 0 ? r : sd_bus_message_copy(out, in, false);
            }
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
// changed as IPV4 says; PRESENT holds the reply's keys ("setting.key").
int appendChangedSettings(sd_bus_message* out, sd_bus_message* in, const Properties& present, const Ipv4& ipv4)
{
    const Ipv4Plan plan = planFor(ipv4, present);
    bool ipv4Written = false;
    int r = sd_bus_message_rewind(in, true);
    r = r < 0 ? r : sd_bus_message_open_container(out, 'a', "{sa{sv}}");
    r = r < 0 ? r : sd_bus_message_enter_container(in, 'a', "{sa{sv}}");
    while (r >= 0 && (r = sd_bus_message_enter_container(in, 'e', "sa{sv}")) > 0) {
        const char* name = nullptr;
        r = sd_bus_message_read(in, "s", &name);
        const std::string setting = name ? name : "";
        bool addressesWritten = false;
        r = r < 0 ? r : openSetting(out, setting.c_str());
        r = r < 0 ? r : copySetting(out, in, setting, present, ipv4, plan, addressesWritten);
        if (r >= 0 && setting == "ipv4") {
            r = appendIpv4Keys(out, ipv4, plan, addressesWritten);
            ipv4Written = true;
        }
        r = r < 0 ? r : closeEntry(out);
        r = r < 0 ? r : sd_bus_message_exit_container(in);
    }
    r = r < 0 ? r : sd_bus_message_exit_container(in);
    if (r >= 0 && !ipv4Written) {
        r = openSetting(out, "ipv4");
        r = r < 0 ? r : appendIpv4Keys(out, ipv4, plan, false);
        r = r < 0 ? r : closeEntry(out);
    }
    return r < 0 ? r : sd_bus_message_close_container(out);
}

// Whether the profile as NetworkManager saved it (SAVED) holds what the
// change sent: a profile that cannot have IPv4 settings of its own (a port
// of a bridge, a bond or a team) loses them without an error.
bool kept(const Ipv4& ipv4, const Properties& saved)
{
    const std::string& method = nm::textOf(saved, "ipv4.method");
    if (ipv4.kind == Ipv4::Kind::Automatic) {
        return method == "auto";
    }
    if (method != "manual") {
        return false;
    }
    const auto data = saved.find("ipv4.address-data");
    if (data == saved.end()) {
        return false;
    }
    const std::string& address = ipv4.addresses.front().first;
    for (const auto& record : data->second.records) {
        if (addressOf(record) == address) {
            return true;
        }
    }
    return false;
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

// Reads the t of a Get reply's variant; false when it is another type.
bool readUnsigned64(sd_bus_message* reply, std::uint64_t& value)
{
    return sd_bus_message_read(reply, "v", "t", &value) >= 0;
}

class Writer {
public:
    Writer(Bus& bus, const Options& options) : bus_(bus), options_(options) { }

    // The device and the profile of a change, found together, and which
    // profile the device runs: this one, none, or another, which fails
    // before anything changed. Their paths, the profile's settings and
    // its version (where NetworkManager has one) are kept for the change.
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
        std::vector<Call> calls{Call{profilePath_, profileInterface, "GetSettings", {}},
                                nm::get(profilePath_, profileInterface, "VersionId")};
        if (!found[0].failed() && nm::readPath(found[0], devicePath_)) {
            calls.push_back(nm::get(devicePath_, nm::deviceInterface, "Interface"));
            calls.push_back(appliedConnection());
        }
        auto answers = bus_.ask(calls);
        if (answers[0].failed()) {
            return nm::failureOf(answers[0], uuid, bus_.timeoutMicroseconds());
        }
        if (!nm::readSettings(answers[0].reply.get(), present_)) {
            return nm::malformed("GetSettings");
        }
        settings_ = std::move(answers[0].reply);
        // NetworkManager before 1.44 has no version of a profile.
        std::uint64_t version = 0;
        if (!answers[1].failed() && readUnsigned64(answers[1].reply.get(), version)) {
            version_ = version;
        }
        Properties named;
        const bool sameName = answers.size() > 2 && !answers[2].failed() &&
            nm::readProperty(answers[2].reply.get(), "Interface", named) && nm::textOf(named, "Interface") == device;
        if (sameName) {
            return readApplied(answers[3]);
        }
        Properties properties;
        if (auto error = nm::findDevice(bus_, device, devicePath_, properties)) {
            return error;
        }
        return readApplied(bus_.ask({appliedConnection()})[0]);
    }

    // Saves the profile with IPV4 as its IPv4 settings, refused where it
    // changed since it was read (NetworkManager 1.44 on), and reads it back:
    // a change NetworkManager dropped fails.
    std::optional<Error> modify(const Ipv4& ipv4)
    {
        step("modify");
        const auto answer =
            bus_.ask({Call{profilePath_, profileInterface, "Update2",
                           [&](sd_bus_message* m) {
                               int r = appendChangedSettings(m, settings_.get(), present_, ipv4);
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
        if (!kept(ipv4, saved)) {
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
    // again, meanwhile fails. A device that runs none, or cannot take this
    // change while it runs, is activated instead.
    std::optional<Error> apply()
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
            return std::nullopt;
        }
        if (reapplied[0].errorName == nm::incompatibleConnection) {
            return activate();
        }
        if (reapplied[0].errorName == nm::versionIdMismatch || reapplied[0].errorName == nm::notActive) {
            return Error{Failure::Other,
                         "Error: what " + device_ + " runs changed since it was read; " + uuid_ +
                             " was changed and not applied (" + reapplied[0].errorMessage + ")."};
        }
        return nm::failureOf(reapplied[0], device_, options_.applyMicroseconds);
    }

private:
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
        runsProfile_ = false;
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
        const std::string& applied = nm::textOf(settings, "connection.uuid");
        if (applied != uuid_) {
            return Error{Failure::Other,
                         "Error: " + device_ + " runs another profile (" + applied + ") than " + uuid_ +
                             "; nothing was changed."};
        }
        runsProfile_ = true;
        return std::nullopt;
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
    nm::Message settings_;
    Properties present_;
    std::optional<std::uint64_t> version_;
    bool runsProfile_ = false;
    std::uint64_t appliedVersion_ = 0;
};

int usage()
{
    std::fputs("usage: nm_write [--change-timeout SECONDS] [--apply-timeout SECONDS] [--wait SECONDS] "
               "address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS | static DEVICE UUID ADDRESSES GATEWAY DNS | "
               "automatic DEVICE UUID | add-automatic DEVICE\n",
               stderr);
    return static_cast<int>(Failure::Usage);
}

// Reads the options before the mode; false on one that is not known or
// not a bound.
bool readOptions(std::vector<std::string>& words, Options& options)
{
    while (words.size() >= 2 && words[0].rfind("--", 0) == 0) {
        const auto milliseconds = parseMilliseconds(words[1]);
        if (!milliseconds) {
            return false;
        }
        if (words[0] == "--change-timeout" && *milliseconds > 0) {
            options.changeMicroseconds = *milliseconds * 1000ULL;
        } else if (words[0] == "--apply-timeout" && *milliseconds > 0) {
            options.applyMicroseconds = *milliseconds * 1000ULL;
        } else if (words[0] == "--wait") {
            options.waitMilliseconds = *milliseconds;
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
    bool wellFormed = false;
    if (mode == "address" && words.size() == 7) {
        ipv4.kind = Ipv4::Kind::Address;
        ipv4.replaced = words[4];
        wellFormed = addressList(words[3], ipv4) && ipv4.addresses.size() == 1 &&
            (ipv4.replaced.empty() || ipv4Address(ipv4.replaced)) && gatewayAndDns(words[5], words[6], ipv4);
    } else if (mode == "static" && words.size() == 6) {
        ipv4.kind = Ipv4::Kind::Static;
        wellFormed = addressList(words[3], ipv4) && gatewayAndDns(words[4], words[5], ipv4);
    } else {
        wellFormed = (mode == "automatic" && words.size() == 3) || (mode == "add-automatic" && words.size() == 2);
    }
    if (!wellFormed) {
        return usage();
    }
    std::unique_ptr<Bus> connected;
    if (const auto error = Bus::connect(options.applyMicroseconds, connected)) {
        return failWith(*error);
    }
    Writer writer(*connected, options);
    std::optional<Error> error = mode == "add-automatic" ? writer.add(words[1]) : writer.find(words[1], words[2]);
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
