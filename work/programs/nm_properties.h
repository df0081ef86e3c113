// The values of NetworkManager's answers as the reader and the writer use
// them: property dictionaries, a profile's settings and object paths, read
// into plain values. Each reader says only whether the answer was of the
// shape it reads; its caller names the failure (malformed, nm_error.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <systemd/sd-bus.h>

#include "nm_bus.h"

namespace nm {

// A value of a property dictionary.
using Strings = std::map<std::string, std::string, std::less<>>;
using Fields = std::vector<Strings>;
struct Value {
    std::string text; // s, o, u and t in decimal, b as yes or no
    std::optional<std::uint32_t> number; // u, b
    std::vector<std::uint32_t> numbers; // au
    Fields records; // aa{sv} of s and u members, u written in decimal
    std::vector<std::uint8_t> bytes; // ay
    std::vector<std::string> texts; // as, ao
    Strings strings; // a{sv} of strings
};
using Properties = std::map<std::string, Value, std::less<>>;

// Reads the a{sv} of a GetAll reply, or the v of a Get reply as the
// property NAME; values of other types are skipped. False when the reply
// is not what it should be.
bool readProperties(sd_bus_message* reply, Properties& properties);
bool readProperty(sd_bus_message* reply, const std::string& name, Properties& properties);

// Reads the a{sa{sv}} of a profile's GetSettings reply as "setting.key".
bool readSettings(sd_bus_message* reply, Properties& settings);

// The object path a method returned (GetDeviceByIpIface, GetConnectionByUuid).
bool readPath(const Answer& answer, std::string& path);

// The object paths a method returned (GetDevices).
bool readPaths(const Answer& answer, std::vector<std::string>& paths);

// The a{ss} of a GetPermissions reply, each action with polkit's answer;
// all or nothing (a list cut short is no answer).
bool readPermissionAnswers(sd_bus_message* reply, std::vector<std::pair<std::string, std::string>>& permissions);

const std::string& textOf(const Properties& properties, std::string_view key);
std::uint32_t numberOf(const Properties& properties, std::string_view key);

} // namespace nm
