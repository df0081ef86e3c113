#include "device_reading.h"

#include <algorithm>

#include "device_words.h"
#include "nm_lookup.h"

namespace nm {

namespace {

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
        if (objectGone(answer)) {
            return std::nullopt;
        }
        return failureOf(answer, what, bus.timeoutMicroseconds());
    }
    const bool read =
        single ? readProperty(answer.reply.get(), *single, properties) : readProperties(answer.reply.get(), properties);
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

// The profile NetworkManager would bring up on a device that runs none, of
// those it can run there (AVAILABLE): the one used last, the first of
// those used alike. Reads its settings into SETTINGS; none where there is
// none.
std::optional<Error> readCandidate(Bus& bus, const std::string& name, const std::vector<std::string>& available,
                                   Properties& settings)
{
    std::vector<Call> calls;
    for (const std::string& profile : available) {
        calls.push_back(Call{profile, profileInterface, "GetSettings", {}});
    }
    const auto answers = bus.ask(calls);
    std::uint64_t latest = 0;
    for (const Answer& answer : answers) {
        // One removed since the list was read is not there to bring up.
        if (answer.failed() && objectGone(answer)) {
            continue;
        }
        if (answer.failed()) {
            return failureOf(answer, name, bus.timeoutMicroseconds());
        }
        Properties candidate;
        if (!readSettings(answer.reply.get(), candidate)) {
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

// Leaves in PATHS the devices NetworkManager manages: one small answer a
// device (its state) where the whole of each would cost several times as
// much, on a machine whose containers leave hundreds of unmanaged veths.
std::optional<Error> keepManaged(Bus& bus, std::vector<std::string>& paths)
{
    std::vector<Call> calls;
    for (const auto& device : paths) {
        calls.push_back(get(device, deviceInterface, "State"));
    }
    const auto answers = bus.ask(calls);
    const std::string state = "State";
    std::vector<std::string> managed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Properties device;
        if (auto error = take(answers[i], "the device list", bus, device, &state)) {
            return error;
        }
        if (!device.empty() && numberOf(device, "State") != stateUnmanaged) {
            managed.push_back(paths[i]);
        }
    }
    paths = std::move(managed);
    return std::nullopt;
}

} // namespace

std::optional<Error> readDeviceFacts(Bus& bus, const std::string& name, DeviceFacts& facts)
{
    std::string path;
    if (auto error = findDevice(bus, name, path, facts.device)) {
        return error;
    }
    const std::uint32_t type = numberOf(facts.device, "DeviceType");
    const std::string& active = textOf(facts.device, "ActiveConnection");
    const std::string& ip4 = textOf(facts.device, "Ip4Config");
    const std::string& dhcp4 = textOf(facts.device, "Dhcp4Config");
    std::vector<Call> calls;
    const std::size_t genericAt =
        add(calls, when(type == deviceTypeGeneric, get(path, genericDeviceInterface, "TypeDescription")));
    const std::size_t activeAt = add(calls, when(isObject(active), getAll(active, activeInterface)));
    const std::size_t ip4At = add(calls, when(isObject(ip4), getAll(ip4, ip4ConfigInterface)));
    const std::size_t dhcpAt = add(calls, when(isObject(dhcp4), get(dhcp4, dhcp4ConfigInterface, "Options")));
    const auto answers = bus.ask(calls);
    const std::string description = "TypeDescription";
    const std::string options = "Options";
    for (auto error :
         {take(answers[genericAt], name, bus, facts.generic, &description),
          take(answers[activeAt], name, bus, facts.connection), take(answers[ip4At], name, bus, facts.addresses),
          take(answers[dhcpAt], name, bus, facts.lease, &options)}) {
        if (error) {
            return error;
        }
    }
    const std::string& profile = textOf(facts.connection, "Connection");
    if (!isObject(profile)) {
        const auto available = facts.device.find("AvailableConnections");
        return available == facts.device.end() ? std::nullopt
                                               : readCandidate(bus, name, available->second.texts, facts.settings);
    }
    const auto answer = bus.ask({Call{profile, profileInterface, "GetSettings", {}}});
    if (answer[0].failed() && !objectGone(answer[0])) {
        return failureOf(answer[0], name, bus.timeoutMicroseconds());
    }
    if (!answer[0].failed() && !readSettings(answer[0].reply.get(), facts.settings)) {
        return malformed("the profile's settings");
    }
    return std::nullopt;
}

std::optional<Error> readDeviceList(Bus& bus, bool managedOnly, std::vector<ListedDevice>& listed)
{
    const auto found = bus.ask({Call{managerPath, service, "GetDevices", {}}});
    if (found[0].failed()) {
        return failureOf(found[0], "the device list", bus.timeoutMicroseconds());
    }
    std::vector<std::string> paths;
    if (!readPaths(found[0], paths)) {
        return malformed("GetDevices");
    }
    if (managedOnly) {
        if (auto error = keepManaged(bus, paths)) {
            return error;
        }
    }
    std::vector<Call> calls;
    for (const auto& device : paths) {
        calls.push_back(getAll(device, deviceInterface));
    }
    const auto answers = bus.ask(calls);
    std::vector<Properties> devices(paths.size());
    std::vector<Call> details;
    std::vector<std::pair<std::size_t, std::size_t>> genericAt, activeAt, controllerAt;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (auto error = take(answers[i], "the device list", bus, devices[i])) {
            return error;
        }
        if (numberOf(devices[i], "DeviceType") == deviceTypeGeneric) {
            genericAt.emplace_back(i, add(details, get(paths[i], genericDeviceInterface, "TypeDescription")));
        }
        const std::string& active = textOf(devices[i], "ActiveConnection");
        if (numberOf(devices[i], "State") == stateActivated && isObject(active)) {
            activeAt.emplace_back(i, add(details, get(active, activeInterface, "StateFlags")));
        }
        if (managedOnly && isObject(active)) {
            controllerAt.emplace_back(i, add(details, get(active, activeInterface, "Master")));
        }
    }
    const auto more = bus.ask(details);
    std::vector<Properties> extra(paths.size());
    const std::string description = "TypeDescription";
    const std::string flags = "StateFlags";
    for (const auto& [device, at] : genericAt) {
        if (auto error = take(more[at], "the device list", bus, extra[device], &description)) {
            return error;
        }
    }
    for (const auto& [device, at] : activeAt) {
        if (auto error = take(more[at], "the device list", bus, extra[device], &flags)) {
            return error;
        }
    }
    // One that does not say (a NetworkManager without the property answers
    // that it has none of that name) is no port; any other failure fails
    // the list, which would show a port as a device of its own.
    const std::string controller = "Master";
    for (const auto& [device, at] : controllerAt) {
        if (more[at].failed() && more[at].errorName == invalidArgs) {
            continue;
        }
        if (auto error = take(more[at], "the device list", bus, extra[device], &controller)) {
            return error;
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (devices[i].empty()) {
            continue; // gone since the list was read
        }
        if (isObject(textOf(extra[i], "Master"))) {
            continue; // a port, whose addresses are its controller's
        }
        const std::uint32_t state = numberOf(devices[i], "State");
        const bool external = (numberOf(extra[i], "StateFlags") & activationExternal) != 0;
        listed.push_back(
            ListedDevice{textOf(devices[i], "Interface"),
                         typeDescription(numberOf(devices[i], "DeviceType"), textOf(extra[i], "TypeDescription")),
                         state, stateText(state, external)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const ListedDevice& a, const ListedDevice& b) {
        if (a.state != b.state) {
            return a.state > b.state;
        }
        return a.type != b.type ? a.type < b.type : a.name < b.name;
    });
    return std::nullopt;
}

std::optional<Error> readPermissions(Bus& bus, std::vector<std::pair<std::string, std::string>>& permissions)
{
    const auto answer = bus.ask({Call{managerPath, service, "GetPermissions", {}}});
    if (answer[0].failed()) {
        return failureOf(answer[0], "the permissions", bus.timeoutMicroseconds());
    }
    if (!readPermissionAnswers(answer[0].reply.get(), permissions)) {
        return malformed("GetPermissions");
    }
    return std::nullopt;
}

} // namespace nm
