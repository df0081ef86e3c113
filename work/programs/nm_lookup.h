// Finding a device by its interface's name, as the reader and the writer
// both do.
#pragma once

#include <optional>
#include <string>

#include "nm_bus.h"
#include "nm_properties.h"

namespace nm {

// The device whose interface is NAME, found by the name the list holds.
// NetworkManager looks a device up by its IP interface, which is another
// one for a device that runs PPP or a modem (ppp0 on eth0): where that
// lookup finds no device of this name, every device's name is asked for.
// Sets PATH, and DEVICE to its properties.
std::optional<Error> findDevice(Bus& bus, const std::string& name, std::string& path, Properties& device);

} // namespace nm
