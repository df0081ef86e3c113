// The words nmcli prints for a device's facts that NetworkManager's D-Bus
// interface gives as numbers, and the vendor and product names nmcli reads
// from udev's database on its own side: the reader prints the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nm {

// The device type as nmcli names it ("ethernet", "wifi", "bridge"), from
// the DeviceType number; a generic device is named by its own description,
// which the caller reads from the device and passes in. An unknown number
// is "unknown".
std::string typeDescription(std::uint32_t deviceType, std::string_view genericDescription);

inline constexpr std::uint32_t deviceTypeGeneric = 14;

// The device state in words, as nmcli's device list prints it
// ("connected", "connecting (getting IP configuration)"); EXTERNAL marks a
// device whose connection NetworkManager follows without driving it.
std::string stateText(std::uint32_t state, bool external);

// NetworkManager's device states that the reader tells apart.
inline constexpr std::uint32_t stateUnknown = 0;
inline constexpr std::uint32_t stateUnmanaged = 10;
inline constexpr std::uint32_t stateActivated = 100;

// The active connection's state flag for a connection made outside
// NetworkManager.
inline constexpr std::uint32_t activationExternal = 0x80;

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
