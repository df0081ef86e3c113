// Finding NetworkManager's objects, as the reader and the writer both do:
// the paths a method returns, a device by its interface's name, and a
// property's text or number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nm_bus.h"

namespace nm {

inline constexpr const char* deviceInterface = "org.freedesktop.NetworkManager.Device";

// The failure of an answer that is not what it should be; WHAT names it.
ReadError malformed(std::string_view what);

// The object path a method returned (GetDeviceByIpIface, GetConnectionByUuid).
bool readPath(const Answer& answer, std::string& path);

// The object paths a method returned (GetDevices).
bool readPaths(const Answer& answer, std::vector<std::string>& paths);

const std::string& textOf(const Properties& properties, std::string_view key);
std::uint32_t numberOf(const Properties& properties, std::string_view key);

// The device whose interface is NAME, found by the name the list holds.
// NetworkManager looks a device up by its IP interface, which is another
// one for a device that runs PPP or a modem (ppp0 on eth0): where that
// lookup finds no device of this name, every device's name is asked for.
// Sets PATH, and DEVICE to its properties.
std::optional<ReadError> findDevice(Bus& bus, const std::string& name, std::string& path, Properties& device);

} // namespace nm
