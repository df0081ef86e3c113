// A profile's settings (settings_value.h) read from a D-Bus message and
// written into one, every value of whatever type as it is.
#pragma once

#include <systemd/sd-bus.h>

#include "settings_value.h"

namespace nm {

// Reads the a{sa{sv}} at MESSAGE's read position (a GetSettings reply,
// rewound first) into SETTINGS. Returns sd-bus's negative errno on failure.
int readSettingValues(sd_bus_message* message, Settings& settings);

// Appends SETTINGS to MESSAGE as an a{sa{sv}}. Returns sd-bus's negative
// errno on failure.
int appendSettingValues(sd_bus_message* message, const Settings& settings);

} // namespace nm
