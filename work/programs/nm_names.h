// NetworkManager's D-Bus names and numbers, as the reader and the writer
// use them: its bus name and objects, its interfaces, the errors it and the
// bus answer with, and the enums its properties and methods take.
#pragma once

#include <cstdint>
#include <string_view>

namespace nm {

inline constexpr const char* service = "org.freedesktop.NetworkManager";
inline constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";

// Interfaces (the manager's is the service's own name).
inline constexpr const char* managerInterface = service;
inline constexpr const char* deviceInterface = "org.freedesktop.NetworkManager.Device";
inline constexpr const char* genericDeviceInterface = "org.freedesktop.NetworkManager.Device.Generic";
inline constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char* profileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char* activeInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char* ip4ConfigInterface = "org.freedesktop.NetworkManager.IP4Config";
inline constexpr const char* dhcp4ConfigInterface = "org.freedesktop.NetworkManager.DHCP4Config";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// NetworkManager's errors: no device of that name, no profile of that
// UUID; a reapply the device cannot take while it runs, a device whose
// applied profile changed since it was read, one that runs none.
inline constexpr std::string_view unknownDevice = "org.freedesktop.NetworkManager.UnknownDevice";
inline constexpr std::string_view invalidConnection = "org.freedesktop.NetworkManager.Settings.InvalidConnection";
inline constexpr std::string_view incompatibleConnection =
    "org.freedesktop.NetworkManager.Device.IncompatibleConnection";
inline constexpr std::string_view versionIdMismatch = "org.freedesktop.NetworkManager.Device.VersionIdMismatch";
inline constexpr std::string_view notActive = "org.freedesktop.NetworkManager.Device.NotActive";

// The bus's errors, and sd-bus's own.
inline constexpr std::string_view serviceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
inline constexpr std::string_view nameHasNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";
inline constexpr std::string_view noReply = "org.freedesktop.DBus.Error.NoReply";
inline constexpr std::string_view timeout = "org.freedesktop.DBus.Error.Timeout";
inline constexpr std::string_view timedOut = "org.freedesktop.DBus.Error.TimedOut";
inline constexpr std::string_view unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr std::string_view unknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
// What a Get of a property the object does not have answers.
inline constexpr std::string_view invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
// A call unanswered when the connection to the bus was lost, and one that
// could not be sent.
inline constexpr std::string_view disconnected = "org.freedesktop.DBus.Error.Disconnected";
inline constexpr std::string_view failed = "org.freedesktop.DBus.Error.Failed";

// The device type of a device NetworkManager knows no type of (NMDeviceType).
inline constexpr std::uint32_t deviceTypeGeneric = 14;

// The device states (NMDeviceState).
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

// An activation's states (NMActiveConnectionState), and its state flag for
// a connection made outside NetworkManager (NMActivationStateFlags).
inline constexpr std::uint32_t activationActivated = 2;
inline constexpr std::uint32_t activationDeactivated = 4;
inline constexpr std::uint32_t activationExternal = 0x80;

// Update2's and AddConnection2's flag: the profile is written to disk
// (NMSettingsUpdate2Flags, NMSettingsAddConnection2Flags).
inline constexpr std::uint32_t saveToDisk = 0x1;

} // namespace nm
