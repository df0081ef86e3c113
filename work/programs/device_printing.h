// How the reader prints what it read (device_reading.h), as nmcli's terse
// output prints the same facts, every value through visibleText
// (printed_text.h): a name, an SSID or a DHCP option can hold any
// character, and none may start a line or a field of what the scripts read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "device_reading.h"

namespace nm {

// GENERAL.*, IP4.*, the profile of the device as PROFILE.* lines (its UUID,
// IPv4 method, addresses with their labels, gateway, DNS servers as
// written, what it takes from a lease, a Wi-Fi profile's SSID) and DHCP4.
void printDeviceFacts(const DeviceFacts& facts);

// NAME:TYPE:STATE a device, as nmcli -t -f DEVICE,TYPE,STATE device.
void printDeviceList(const std::vector<ListedDevice>& listed);

// ACTION:RESULT a line.
void printPermissions(const std::vector<std::pair<std::string, std::string>>& permissions);

} // namespace nm
