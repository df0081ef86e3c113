/*
 * Finds a device by its interface name in two stages. NetworkManager's own lookup is tried first;
 * where it knows no such device, or gives one whose Interface differs, the names of all listed
 * devices are compared. Both stages end in readDevice, which fetches the properties of the path
 * found.
 */
#include "nm_lookup.h"

#include "nm_error.h"

namespace nm {

namespace {

// Reads the properties of the device at PATH, NAME in a failure's message.
std::optional<Error> readDevice(Bus& bus, const std::string& path, const std::string& name, Properties& device)
{
    const auto all = bus.ask({getAll(path, deviceInterface)});
    if (all[0].failed()) {
        return failureOf(all[0], name, bus.timeoutMicroseconds());
    }
    if (!readProperties(all[0].reply.get(), device)) {
        return malformed("the device's properties");
    }
    return std::nullopt;
}

} // namespace

std::optional<Error> findDevice(Bus& bus, const std::string& name, std::string& path, Properties& device)
{
    const auto found = bus.ask({Call{managerPath, service, "GetDeviceByIpIface", [&name](sd_bus_message* m) {
                                         return sd_bus_message_append(m, "s", name.c_str());
                                     }}});
    // An unknown device is the one error that leads on to the list; any other, such as a service
    // that is not running, ends the search.
    if (found[0].failed() && found[0].errorName != unknownDevice) {
        return failureOf(found[0], name, bus.timeoutMicroseconds());
    }
    if (!found[0].failed()) {
        if (!readPath(found[0], path)) {
            return malformed("GetDeviceByIpIface");
        }
        if (auto error = readDevice(bus, path, name, device)) {
            return error;
        }
        // With ppp0 running on eth0, asking for ppp0 can give the device whose Interface is eth0.
        // That is no match, so its properties are cleared before the list is searched.
        if (textOf(device, "Interface") == name) {
            return std::nullopt;
        }
        device.clear();
    }
    const auto listed = bus.ask({Call{managerPath, service, "GetDevices", {}}});
    std::vector<std::string> paths;
    if (listed[0].failed()) {
        return failureOf(listed[0], "the device list", bus.timeoutMicroseconds());
    }
    if (!readPaths(listed[0], paths)) {
        return malformed("GetDevices");
    }
    std::vector<Call> calls;
    for (const auto& candidate : paths) {
        calls.push_back(get(candidate, deviceInterface, "Interface"));
    }
    // Answers come in the order of the calls, so names[i] belongs to paths[i].
    const auto names = bus.ask(calls);
    const std::string interface = "Interface";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A device that is gone since the list was read is not this one.
        if (names[i].failed() && objectGone(names[i])) {
            continue;
        }
        if (names[i].failed()) {
            return failureOf(names[i], name, bus.timeoutMicroseconds());
        }
        Properties candidate;
        if (!readProperty(names[i].reply.get(), interface, candidate)) {
            return malformed(name);
        }
        if (textOf(candidate, "Interface") != name) {
            continue;
        }
        path = paths[i];
        // The device may vanish between the two reads; readDevice then fails with NotFound rather
        // than the search going on.
        return readDevice(bus, path, name, device);
    }
    return noSuchDevice(name);
}

} // namespace nm
