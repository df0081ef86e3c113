// The words nmcli prints for a device's facts that NetworkManager's D-Bus
// interface gives as numbers: the reader prints the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "nm_names.h"

namespace nm {

// The device type as nmcli names it ("ethernet", "wifi", "bridge"), from
// the DeviceType number; a generic device is named by its own description,
// which the caller reads from the device and passes in. An unknown number
// is "unknown".
std::string typeDescription(std::uint32_t deviceType, std::string_view genericDescription);

// The device state in words, as nmcli's device list prints it
// ("connected", "connecting (getting IP configuration)"); EXTERNAL marks a
// device whose connection NetworkManager follows without driving it. Each
// state of nm_names.h has its words; any other number is "unknown".
std::string stateText(std::uint32_t state, bool external);

} // namespace nm
