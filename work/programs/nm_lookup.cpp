/*
 * Turns raw bus answers into paths, texts and numbers, and finds a device by its interface name on
 * top of them. The search asks NetworkManager's own lookup first and checks the name of what came
 * back; only when that does not match does it list the devices and compare their names. Replies
 * are read by moving through the message, so each is read once, and only after the caller has
 * ruled out a failed answer.
 */
#include "nm_lookup.h"

#include "printed_text.h"

namespace nm {

ReadError malformed(std::string_view what)
{
    return ReadError{Failure::Other,
                     "Error: NetworkManager's answer to " + std::string(what) + " is not what it should be."};
}

bool readPath(const Answer& answer, std::string& path)
{
    const char* value = nullptr;
    if (sd_bus_message_read(answer.reply.get(), "o", &value) < 0) {
        return false;
    }
    // The text read belongs to the reply, so it is copied to outlive the answer.
    path = value;
    return true;
}

bool readPaths(const Answer& answer, std::vector<std::string>& paths)
{
    if (sd_bus_message_enter_container(answer.reply.get(), SD_BUS_TYPE_ARRAY, "o") < 0) {
        return false;
    }
    const char* path = nullptr;
    int read = 0;
    // A read gives 1 for a path, 0 at the array's end and a negative number on an error; after an
    // error PATHS keeps those read before it.
    while ((read = sd_bus_message_read(answer.reply.get(), "o", &path)) > 0) {
        paths.emplace_back(path);
    }
    return read == 0;
}

const std::string& textOf(const Properties& properties, std::string_view key)
{
    // Shared empty text, so that a missing key can also return a reference. For a key that is
    // found, the reference lasts only as long as its entry in PROPERTIES.
    static const std::string none;
    const auto found = properties.find(key);
    return found == properties.end() ? none : found->second.text;
}

std::uint32_t numberOf(const Properties& properties, std::string_view key)
{
    const auto found = properties.find(key);
    // A missing property, one without a number and a real 0 all give 0.
    return found == properties.end() || !found->second.number ? 0 : *found->second.number;
}

namespace {

// Reads the properties of the device at PATH, NAME in a failure's message.
std::optional<ReadError> readDevice(Bus& bus, const std::string& path, const std::string& name, Properties& device)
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

// PATH can be set even when an error is returned, so use it and DEVICE only after nullopt.
std::optional<ReadError> findDevice(Bus& bus, const std::string& name, std::string& path, Properties& device)
{
    const auto found = bus.ask({Call{managerPath, service, "GetDeviceByIpIface", [&name](sd_bus_message* m) {
                                         return sd_bus_message_append(m, "s", name.c_str());
                                     }}});
    // An unknown device is no failure yet: the list below may still hold the name.
    if (found[0].failed() && found[0].errorName != "org.freedesktop.NetworkManager.UnknownDevice") {
        return failureOf(found[0], name, bus.timeoutMicroseconds());
    }
    if (!found[0].failed()) {
        if (!readPath(found[0], path)) {
            return malformed("GetDeviceByIpIface");
        }
        if (auto error = readDevice(bus, path, name, device)) {
            return error;
        }
        if (textOf(device, "Interface") == name) {
            return std::nullopt;
        }
        // Asked for ppp0, the lookup can return the device named eth0; its properties must not
        // remain in DEVICE.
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
        return readDevice(bus, path, name, device);
    }
    return ReadError{Failure::NotFound, "Error: Device '" + visibleText(name) + "' not found."};
}

} // namespace nm
