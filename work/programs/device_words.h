// The words nmcli prints for a device's facts that NetworkManager's D-Bus
// interface gives as numbers: the reader prints the same.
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

// NetworkManager's device states (NMDeviceState), each with its words in
// stateText; any other number is "unknown".
inline constexpr std::uint32_t stateUnmanaged = 10;
inline constexpr std::uint32_t stateUnavailable = 20;
inline constexpr std::uint32_t stateDisconnected = 30;
inline constexpr std::uint32_t statePrepare = 40;
inline constexpr std::uint32_t stateConfig = 50;
inline constexpr std::uint32_t stateNeedAuth = 60;
inline constexpr std::uint32_t stateIpConfig = 70;
inline constexpr std::uint32_t stateIpCheck = 80;
inline constexpr std::uint32_t stateSecondaries = 90;
inline constexpr std::uint32_t stateActivated = 100;
inline constexpr std::uint32_t stateDeactivating = 110;
inline constexpr std::uint32_t stateFailed = 120;

// The active connection's state flag for a connection made outside
// NetworkManager.
inline constexpr std::uint32_t activationExternal = 0x80;

} // namespace nm
