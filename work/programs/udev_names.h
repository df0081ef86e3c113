// The vendor and product names of a network interface, which nmcli reads
// from udev's database on its own side: the reader prints the same.
#pragma once

#include <string>

namespace nm {

// The vendor and the product of network interface NAME from udev's
// database, as nmcli prints them: the database's name before the device's
// own, looked for on the device and its two nearest parents, control
// characters and bytes that are not UTF-8 escaped. Empty where udev knows
// nothing (a virtual device, a system without udev).
struct Hardware {
    std::string vendor;
    std::string product;
};
Hardware hardwareNames(const std::string& interfaceName);

} // namespace nm
