// nm_read [--timeout SECONDS] devices [--managed]
// nm_read [--timeout SECONDS] device NAME
// nm_read [--timeout SECONDS] profile UUID FIELD[,FIELD...]
// nm_read [--timeout SECONDS] permissions
//
// Reads NetworkManager's facts from its D-Bus interface and prints them as
// nmcli's terse output prints the same facts, so that the scripts parse
// both alike:
//   devices      NAME:TYPE:STATE a device, as nmcli -t -f DEVICE,TYPE,STATE
//                device (by state, the most advanced first); --managed
//                leaves out the devices NetworkManager does not manage,
//                the last lines of the whole list, and the ports of a
//                bridge, bond or team, which have no IPv4 settings of
//                their own
//   device       GENERAL.TYPE, .VENDOR, .PRODUCT, .HWADDR, .STATE,
//                .CONNECTION, .CON-UUID, IP4.ADDRESS, .GATEWAY, .DNS and
//                DHCP4, as nmcli -t -f (those fields) device show NAME,
//                and before DHCP4 the profile the device runs:
//                PROFILE.IPV4.METHOD, PROFILE.IPV4.ADDRESS[n],
//                PROFILE.IPV4.GATEWAY, PROFILE.IPV4.DNS[n] (a server as
//                the profile names it: 192.0.2.53#dns.example) and, on
//                Wi-Fi, PROFILE.WIFI.SSID
//   profile      the fields of profile UUID, one a line, as nmcli -g FIELDS
//                connection show UUID, for ipv4.method, ipv4.addresses and
//                802-11-wireless.ssid, without nmcli's escapes (a line holds
//                one value: "Cafe:2G")
//   permissions  ACTION:RESULT for each change polkit guards, as
//                NetworkManager's GetPermissions answers
//
// Every value is printed through visibleText (printed_text.h): a profile's
// name, an SSID or a DHCP option can hold any character, and none may start
// a line or a field of what the scripts read.
//
// nmcli asks NetworkManager for every device and profile it knows before it
// prints one; this asks for the objects it prints and nothing else, all the
// calls that do not depend on each other in one round trip, so a read
// costs one program start and a few round trips however many devices
// there are.
//
// Every call waits at most SECONDS (default 10) for its answer. Exit status
// 0, or as nmcli's for the same failure (Failure, exit_status.h), the
// reason on standard error.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device_words.h"
#include "dns_server.h"
#include "nm_bus.h"
#include "nm_lookup.h"
#include "nm_properties.h"
#include "udev_names.h"
#include "printed_text.h"
#include "seconds.h"

namespace {

using nm::Answer;
using nm::Bus;
using nm::Call;
using nm::deviceInterface;
using nm::dottedAddress;
using nm::Error;
using nm::Failure;
using nm::failWith;
using nm::findDevice;
using nm::malformed;
using nm::numberOf;
using nm::Properties;
using nm::readPath;
using nm::readPaths;
using nm::textOf;
using nm::visibleText;

constexpr unsigned long defaultMilliseconds = 10000;

bool isObject(const std::string& path)
{
    return !path.empty() && path != "/";
}

// Reads a property answer into PROPERTIES (the one property SINGLE, or
// all); a call not made, and an object that is gone, leave them empty.
std::optional<Error> take(const Answer& answer, std::string_view what, const Bus& bus, Properties& properties,
                          const std::string* single = nullptr)
{
    if (!answer.asked()) {
        return std::nullopt;
    }
    if (answer.failed()) {
        // A secondary object (a device's addresses, its lease) that is gone
        // by the time it is asked for was being replaced: the device has
        // none this moment.
        if (nm::objectGone(answer)) {
            return std::nullopt;
        }
        return nm::failureOf(answer, what, bus.timeoutMicroseconds());
    }
    const bool read = single ? nm::readProperty(answer.reply.get(), *single, properties)
                             : nm::readProperties(answer.reply.get(), properties);
    if (!read) {
        return malformed(what);
    }
    return std::nullopt;
}

// CALL when it is wanted, else one that is not made (Bus::ask).
Call when(bool wanted, Call call)
{
    return wanted ? std::move(call) : Call{};
}

// Adds CALL to CALLS and returns its place there.
std::size_t add(std::vector<Call>& calls, Call call)
{
    calls.push_back(std::move(call));
    return calls.size() - 1;
}

// Prints the profile of the device (its UUID, its IPv4 method, addresses
// with their labels, gateway and DNS servers, and what it takes from a
// lease) as PROFILE.* lines, what the device is to run beside the IP4 lines
// of what it runs now, and a Wi-Fi profile's network as PROFILE.WIFI.SSID.
void printProfile(const Properties& settings)
{
    if (settings.empty()) {
        return;
    }
    std::printf("PROFILE.UUID:%s\n", visibleText(textOf(settings, "connection.uuid")).c_str());
    std::printf("PROFILE.IPV4.METHOD:%s\n", visibleText(textOf(settings, "ipv4.method")).c_str());
    int index = 0;
    if (const auto data = settings.find("ipv4.address-data"); data != settings.end()) {
        for (const auto& record : data->second.records) {
            const auto address = record.find("address");
            const auto prefix = record.find("prefix");
            if (address == record.end() || prefix == record.end()) {
                continue;
            }
            std::printf("PROFILE.IPV4.ADDRESS[%d]:%s/%s\n", ++index, visibleText(address->second).c_str(),
                        visibleText(prefix->second).c_str());
            if (const auto label = record.find("label"); label != record.end() && !label->second.empty()) {
                std::printf("PROFILE.IPV4.LABEL[%d]:%s\n", index, visibleText(label->second).c_str());
            }
        }
    }
    std::printf("PROFILE.IPV4.GATEWAY:%s\n", visibleText(textOf(settings, "ipv4.gateway")).c_str());
    index = 0;
    if (const auto data = settings.find("ipv4.dns-data"); data != settings.end()) {
        for (const std::string& server : data->second.texts) {
            std::printf("PROFILE.IPV4.DNS[%d]:%s\n", ++index, visibleText(server).c_str());
        }
    } else if (const auto dns = settings.find("ipv4.dns"); dns != settings.end()) {
        for (const std::uint32_t server : dns->second.numbers) {
            std::printf("PROFILE.IPV4.DNS[%d]:%s\n", ++index, dottedAddress(server).c_str());
        }
    }
    // What it takes from a lease, in nmcli's words; NetworkManager leaves
    // out a flag that is not set.
    for (const auto& [key, field] :
         {std::pair{"ipv4.ignore-auto-dns", "IGNORE-AUTO-DNS"}, std::pair{"ipv4.never-default", "NEVER-DEFAULT"}}) {
        const std::string& flag = textOf(settings, key);
        std::printf("PROFILE.IPV4.%s:%s\n", field, flag.empty() ? "no" : visibleText(flag).c_str());
    }
    if (const auto ssid = settings.find("802-11-wireless.ssid"); ssid != settings.end()) {
        std::printf("PROFILE.WIFI.SSID:%s\n", nm::ssidText(ssid->second.bytes).c_str());
    }
}

// The profile NetworkManager would bring up on a device that runs none, of
// those it can run there (AVAILABLE): the one used last, the first of
// those used alike. Reads its settings into SETTINGS; none where there is
// none.
std::optional<Error> readCandidate(Bus& bus, const std::string& name, const std::vector<std::string>& available,
                                   Properties& settings)
{
    std::vector<Call> calls;
    for (const std::string& profile : available) {
        calls.push_back(Call{profile, nm::profileInterface, "GetSettings", {}});
    }
    const auto answers = bus.ask(calls);
    std::uint64_t latest = 0;
    for (const Answer& answer : answers) {
        // One removed since the list was read is not there to bring up.
        if (answer.failed() && nm::objectGone(answer)) {
            continue;
        }
        if (answer.failed()) {
            return nm::failureOf(answer, name, bus.timeoutMicroseconds());
        }
        Properties candidate;
        if (!nm::readSettings(answer.reply.get(), candidate)) {
            return malformed("the profile's settings");
        }
        const std::string& used = textOf(candidate, "connection.timestamp");
        const std::uint64_t when = used.empty() ? 0 : std::stoull(used);
        if (settings.empty() || when > latest) {
            settings = std::move(candidate);
            latest = when;
        }
    }
    return std::nullopt;
}

int showDevice(Bus& bus, const std::string& name)
{
    std::string path;
    Properties device;
    if (const auto error = findDevice(bus, name, path, device)) {
        return failWith(*error);
    }
    const std::uint32_t type = numberOf(device, "DeviceType");
    const std::string& active = textOf(device, "ActiveConnection");
    const std::string& ip4 = textOf(device, "Ip4Config");
    const std::string& dhcp4 = textOf(device, "Dhcp4Config");
    std::vector<Call> calls;
    const std::size_t genericAt =
        add(calls, when(type == nm::deviceTypeGeneric, nm::get(path, nm::genericDeviceInterface, "TypeDescription")));
    const std::size_t activeAt = add(calls, when(isObject(active), nm::getAll(active, nm::activeInterface)));
    const std::size_t ip4At = add(calls, when(isObject(ip4), nm::getAll(ip4, nm::ip4ConfigInterface)));
    const std::size_t dhcpAt = add(calls, when(isObject(dhcp4), nm::get(dhcp4, nm::dhcp4ConfigInterface, "Options")));
    const auto answers = bus.ask(calls);
    Properties generic, connection, addresses, lease;
    const std::string description = "TypeDescription";
    const std::string options = "Options";
    for (const auto& error :
         {take(answers[genericAt], name, bus, generic, &description), take(answers[activeAt], name, bus, connection),
          take(answers[ip4At], name, bus, addresses), take(answers[dhcpAt], name, bus, lease, &options)}) {
        if (error) {
            return failWith(*error);
        }
    }
    Properties settings;
    const std::string& profile = textOf(connection, "Connection");
    if (!isObject(profile)) {
        const auto available = device.find("AvailableConnections");
        if (available != device.end()) {
            if (const auto error = readCandidate(bus, name, available->second.texts, settings)) {
                return failWith(*error);
            }
        }
    } else {
        const auto answer = bus.ask({Call{profile, nm::profileInterface, "GetSettings", {}}});
        if (answer[0].failed() && !nm::objectGone(answer[0])) {
            return failWith(nm::failureOf(answer[0], name, bus.timeoutMicroseconds()));
        }
        if (!answer[0].failed() && !nm::readSettings(answer[0].reply.get(), settings)) {
            return failWith(malformed("the profile's settings"));
        }
    }

    const std::uint32_t state = numberOf(device, "State");
    const bool external =
        state == nm::stateActivated && (numberOf(connection, "StateFlags") & nm::activationExternal) != 0;
    const nm::Hardware hardware = nm::hardwareNames(textOf(device, "Interface"));
    const auto print = [](const char* field, const std::string& value) {
        std::printf("%s:%s\n", field, visibleText(value).c_str());
    };
    print("GENERAL.TYPE", nm::typeDescription(type, textOf(generic, "TypeDescription")));
    print("GENERAL.VENDOR", hardware.vendor);
    print("GENERAL.PRODUCT", hardware.product);
    print("GENERAL.HWADDR", textOf(device, "HwAddress"));
    std::printf("GENERAL.STATE:%u (%s)\n", state, nm::stateText(state, external).c_str());
    print("GENERAL.CONNECTION", textOf(connection, "Id"));
    print("GENERAL.CON-UUID", textOf(connection, "Uuid"));
    int index = 0;
    if (const auto data = addresses.find("AddressData"); data != addresses.end()) {
        for (const auto& record : data->second.records) {
            const auto address = record.find("address");
            const auto prefix = record.find("prefix");
            if (address != record.end() && prefix != record.end()) {
                std::printf("IP4.ADDRESS[%d]:%s/%s\n", ++index, visibleText(address->second).c_str(),
                            visibleText(prefix->second).c_str());
            }
        }
    }
    print("IP4.GATEWAY", textOf(addresses, "Gateway"));
    index = 0;
    if (const auto data = addresses.find("NameserverData"); data != addresses.end()) {
        for (const auto& record : data->second.records) {
            // From 1.52 on a server may be a URI (dns+tls://...), which
            // nmcli prints in its place; it has no plain address then.
            const auto uri = record.find("uri");
            const auto address = uri != record.end() ? uri : record.find("address");
            if (address != record.end()) {
                std::printf("IP4.DNS[%d]:%s\n", ++index, visibleText(address->second).c_str());
            }
        }
    } else if (const auto numbers = addresses.find("Nameservers"); numbers != addresses.end()) {
        for (const std::uint32_t server : numbers->second.numbers) {
            std::printf("IP4.DNS[%d]:%s\n", ++index, dottedAddress(server).c_str());
        }
    }
    printProfile(settings);
    index = 0;
    if (const auto found = lease.find("Options"); found != lease.end()) {
        for (const auto& [key, value] : found->second.strings) {
            std::printf("DHCP4.OPTION[%d]:%s = %s\n", ++index, visibleText(key).c_str(), visibleText(value).c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Leaves in PATHS the devices NetworkManager manages: one small answer a
// device (its state) where the whole of each would cost several times as
// much, on a machine whose containers leave hundreds of unmanaged veths.
std::optional<Error> keepManaged(Bus& bus, std::vector<std::string>& paths)
{
    std::vector<Call> calls;
    for (const auto& device : paths) {
        calls.push_back(nm::get(device, deviceInterface, "State"));
    }
    const auto answers = bus.ask(calls);
    const std::string state = "State";
    std::vector<std::string> managed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Properties device;
        if (auto error = take(answers[i], "the device list", bus, device, &state)) {
            return error;
        }
        if (!device.empty() && numberOf(device, "State") != nm::stateUnmanaged) {
            managed.push_back(paths[i]);
        }
    }
    paths = std::move(managed);
    return std::nullopt;
}

struct Listed {
    std::string name;
    std::string type;
    std::uint32_t state;
    std::string text;
};

int listDevices(Bus& bus, bool managedOnly)
{
    const auto found = bus.ask({Call{nm::managerPath, nm::service, "GetDevices", {}}});
    if (found[0].failed()) {
        return failWith(nm::failureOf(found[0], "the device list", bus.timeoutMicroseconds()));
    }
    std::vector<std::string> paths;
    if (!readPaths(found[0], paths)) {
        return failWith(malformed("GetDevices"));
    }
    if (managedOnly) {
        if (const auto error = keepManaged(bus, paths)) {
            return failWith(*error);
        }
    }
    std::vector<Call> calls;
    for (const auto& device : paths) {
        calls.push_back(nm::getAll(device, deviceInterface));
    }
    const auto answers = bus.ask(calls);
    std::vector<Properties> devices(paths.size());
    std::vector<Call> details;
    std::vector<std::pair<std::size_t, std::size_t>> genericAt, activeAt, controllerAt;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (const auto error = take(answers[i], "the device list", bus, devices[i])) {
            return failWith(*error);
        }
        if (numberOf(devices[i], "DeviceType") == nm::deviceTypeGeneric) {
            genericAt.emplace_back(
                i, add(details, nm::get(paths[i], std::string(deviceInterface) + ".Generic", "TypeDescription")));
        }
        const std::string& active = textOf(devices[i], "ActiveConnection");
        if (numberOf(devices[i], "State") == nm::stateActivated && isObject(active)) {
            activeAt.emplace_back(i, add(details, nm::get(active, nm::activeInterface, "StateFlags")));
        }
        if (managedOnly && isObject(active)) {
            controllerAt.emplace_back(i, add(details, nm::get(active, nm::activeInterface, "Master")));
        }
    }
    const auto more = bus.ask(details);
    std::vector<Properties> extra(paths.size());
    const std::string description = "TypeDescription";
    const std::string flags = "StateFlags";
    for (const auto& [device, at] : genericAt) {
        if (const auto error = take(more[at], "the device list", bus, extra[device], &description)) {
            return failWith(*error);
        }
    }
    for (const auto& [device, at] : activeAt) {
        if (const auto error = take(more[at], "the device list", bus, extra[device], &flags)) {
            return failWith(*error);
        }
    }
    // One that does not say (a NetworkManager without the property answers
    // that it has none of that name) is no port; any other failure fails
    // the list, which would show a port as a device of its own.
    const std::string controller = "Master";
    for (const auto& [device, at] : controllerAt) {
        if (more[at].failed() && more[at].errorName == nm::invalidArgs) {
            continue;
        }
        if (const auto error = take(more[at], "the device list", bus, extra[device], &controller)) {
            return failWith(*error);
        }
    }
    std::vector<Listed> listed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (devices[i].empty()) {
            continue; // gone since the list was read
        }
        if (isObject(textOf(extra[i], "Master"))) {
            continue; // a port, whose addresses are its controller's
        }
        const std::uint32_t state = numberOf(devices[i], "State");
        const bool external = (numberOf(extra[i], "StateFlags") & nm::activationExternal) != 0;
        listed.push_back(
            Listed{textOf(devices[i], "Interface"),
                   nm::typeDescription(numberOf(devices[i], "DeviceType"), textOf(extra[i], "TypeDescription")), state,
                   nm::stateText(state, external)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.state != b.state) {
            return a.state > b.state;
        }
        return a.type != b.type ? a.type < b.type : a.name < b.name;
    });
    for (const auto& device : listed) {
        std::printf("%s:%s:%s\n", nm::terseEscaped(visibleText(device.name)).c_str(),
                    nm::terseEscaped(visibleText(device.type)).c_str(), nm::terseEscaped(device.text).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The printed value of one field of a profile's settings, or nothing when
// the profile has no such setting (nmcli prints no line for it then).
std::optional<std::string> profileField(const Properties& settings, std::string_view field)
{
    const std::string_view setting = field.substr(0, field.rfind('.'));
    const std::string prefix = std::string(setting) + ".";
    const auto first = settings.lower_bound(prefix);
    if (first == settings.end() || first->first.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    if (field == "ipv4.addresses") {
        std::string joined;
        if (const auto data = settings.find("ipv4.address-data"); data != settings.end()) {
            for (const auto& record : data->second.records) {
                const auto address = record.find("address");
                const auto prefixLength = record.find("prefix");
                if (address != record.end() && prefixLength != record.end()) {
                    joined += (joined.empty() ? "" : ", ") + address->second + "/" + prefixLength->second;
                }
            }
        }
        return joined;
    }
    if (field == "802-11-wireless.ssid") {
        const auto found = settings.find(field);
        // Printed through visibleText as every value is, once.
        return found == settings.end() ? std::string()
                                       : std::string(found->second.bytes.begin(), found->second.bytes.end());
    }
    return textOf(settings, field);
}

int showProfile(Bus& bus, const std::string& uuid, std::string_view fields)
{
    const auto found =
        bus.ask({Call{nm::settingsPath, nm::settingsInterface, "GetConnectionByUuid",
                      [&uuid](sd_bus_message* m) { return sd_bus_message_append(m, "s", uuid.c_str()); }}});
    if (found[0].failed()) {
        return failWith(nm::failureOf(found[0], uuid, bus.timeoutMicroseconds()));
    }
    std::string path;
    if (!readPath(found[0], path)) {
        return failWith(malformed("GetConnectionByUuid"));
    }
    const auto answer = bus.ask({Call{path, nm::profileInterface, "GetSettings", {}}});
    if (answer[0].failed()) {
        return failWith(nm::failureOf(answer[0], uuid, bus.timeoutMicroseconds()));
    }
    Properties settings;
    if (!nm::readSettings(answer[0].reply.get(), settings)) {
        return failWith(malformed("GetSettings"));
    }
    while (!fields.empty()) {
        const std::size_t comma = fields.find(',');
        const std::string_view field = fields.substr(0, comma);
        fields = comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1);
        if (const auto value = profileField(settings, field)) {
            std::printf("%s\n", visibleText(*value).c_str());
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int showPermissions(Bus& bus)
{
    const auto answer = bus.ask({Call{nm::managerPath, nm::service, "GetPermissions", {}}});
    if (answer[0].failed()) {
        return failWith(nm::failureOf(answer[0], "the permissions", bus.timeoutMicroseconds()));
    }
    sd_bus_message* reply = answer[0].reply.get();
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{ss}") < 0) {
        return failWith(malformed("GetPermissions"));
    }
    // All are read before any is printed: a list cut short is no answer.
    std::vector<std::pair<std::string, std::string>> permissions;
    const char* action = nullptr;
    const char* result = nullptr;
    int read = 0;
    while ((read = sd_bus_message_read(reply, "{ss}", &action, &result)) > 0) {
        permissions.emplace_back(action, result);
    }
    if (read < 0) {
        return failWith(malformed("GetPermissions"));
    }
    for (const auto& [name, answer] : permissions) {
        std::printf("%s:%s\n", visibleText(name).c_str(), visibleText(answer).c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usage()
{
    std::fputs("usage: nm_read [--timeout SECONDS] devices [--managed] | device NAME | profile UUID FIELD[,FIELD...] | "
               "permissions\n",
               stderr);
    return static_cast<int>(Failure::Usage);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    unsigned long milliseconds = defaultMilliseconds;
    if (words.size() >= 2 && words[0] == "--timeout") {
        const auto bound = parseMilliseconds(words[1]);
        if (!bound || *bound == 0) {
            return usage();
        }
        milliseconds = *bound;
        words.erase(words.begin(), words.begin() + 2);
    }
    const auto mode = words.empty() ? std::string() : words[0];
    const bool managedOnly = mode == "devices" && words.size() == 2 && words[1] == "--managed";
    const bool wellFormed = (mode == "devices" && (words.size() == 1 || managedOnly)) ||
        (mode == "device" && words.size() == 2) || (mode == "profile" && words.size() == 3) ||
        (mode == "permissions" && words.size() == 1);
    if (!wellFormed) {
        return usage();
    }
    std::unique_ptr<Bus> connected;
    if (const auto error = Bus::connect(static_cast<std::uint64_t>(milliseconds) * 1000, connected)) {
        return failWith(*error);
    }
    Bus& bus = *connected;
    if (mode == "devices") {
        return listDevices(bus, managedOnly);
    }
    if (mode == "device") {
        return showDevice(bus, words[1]);
    }
    if (mode == "profile") {
        return showProfile(bus, words[1], words[2]);
    }
    return showPermissions(bus);
}
