// What the reader asks NetworkManager for, read into plain facts before
// anything is printed (device_printing.h prints them): a read that fails
// part-way prints nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nm_bus.h"
#include "nm_properties.h"

namespace nm {

// One device, as `device NAME` prints it.
struct DeviceFacts {
    Properties device; // its properties
    Properties generic; // a generic device's TypeDescription
    Properties connection; // its active connection's properties
    Properties addresses; // its IPv4 configuration's
    Properties lease; // its DHCP options
    // The profile of the device: the one it runs, or where it runs none the
    // one NetworkManager would bring up there (the one used last of those it
    // can run, as nmcli device connect chooses); empty where there is none.
    Properties settings;
};

std::optional<Error> readDeviceFacts(Bus& bus, const std::string& name, DeviceFacts& facts);

// One device of the list, its state in nmcli's words.
struct ListedDevice {
    std::string name;
    std::string type;
    std::uint32_t state = 0;
    std::string stateText;
};

// The devices, by state (the most advanced first), then kind and name; with
// MANAGED_ONLY only those NetworkManager manages, and no port of a bridge,
// bond or team.
std::optional<Error> readDeviceList(Bus& bus, bool managedOnly, std::vector<ListedDevice>& listed);

// Each change polkit guards and what it answers: ACTION, RESULT.
std::optional<Error> readPermissions(Bus& bus, std::vector<std::pair<std::string, std::string>>& permissions);

} // namespace nm
