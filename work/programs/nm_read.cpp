// nm_read [--timeout SECONDS] devices [--managed]
// nm_read [--timeout SECONDS] device NAME
// nm_read [--timeout SECONDS] permissions
//
// Reads NetworkManager's facts from its D-Bus interface and prints them as
// nmcli's terse output prints the same facts, so that the scripts parse
// both alike:
//   devices      NAME:TYPE:STATE a device, as nmcli -t -f DEVICE,TYPE,STATE
//                device (by state, the most advanced first); --managed
//                leaves out the devices NetworkManager does not manage,
//                the last lines of the whole list, and the ports of a
//                bridge, bond or team, which have no IPv4 settings of
//                their own
//   device       GENERAL.TYPE, .VENDOR, .PRODUCT, .HWADDR, .STATE,
//                .CONNECTION, .CON-UUID, IP4.ADDRESS, .GATEWAY, .DNS and
//                DHCP4, as nmcli -t -f (those fields) device show NAME,
//                and before DHCP4 the profile of the device: the one it
//                runs, or where it runs none the one NetworkManager would
//                bring up there: PROFILE.UUID, PROFILE.IPV4.METHOD,
//                PROFILE.IPV4.ADDRESS[n] (each followed by
//                PROFILE.IPV4.LABEL[n] where it has a label),
//                PROFILE.IPV4.GATEWAY, PROFILE.IPV4.DNS[n] (a server as
//                the profile names it: 192.0.2.53#dns.example),
//                PROFILE.IPV4.IGNORE-AUTO-DNS and PROFILE.IPV4.NEVER-DEFAULT
//                (yes or no) and, on Wi-Fi, PROFILE.WIFI.SSID
//   permissions  ACTION:RESULT for each change polkit guards, as
//                NetworkManager's GetPermissions answers
//
// What is asked (device_reading.h) is read whole before anything is printed
// (device_printing.h), every value as data.
//
// nmcli asks NetworkManager for every device and profile it knows before it
// prints one; this asks for the objects it prints and nothing else, all the
// calls that do not depend on each other in one round trip, so a read
// costs one program start and a few round trips however many devices
// there are.
//
// Every call waits at most SECONDS (default 10) for its answer. Exit status
// 0, or as nmcli's for the same failure (Failure, exit_status.h), the
// reason on standard error.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "device_printing.h"
#include "device_reading.h"
#include "nm_bus.h"
#include "seconds.h"

namespace {

constexpr unsigned long defaultMilliseconds = 10000;

int usage()
{
    std::fputs("usage: nm_read [--timeout SECONDS] devices [--managed] | device NAME | permissions\n", stderr);
    return static_cast<int>(nm::Failure::Usage);
}

// Reads with READ, then prints what it read with PRINT, or ends with the
// read's failure.
template <typename Facts, typename Read, typename Print>
int readThenPrint(Read read, Print print)
{
    Facts facts;
    if (const auto error = read(facts)) {
        return nm::failWith(*error);
    }
    print(facts);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    std::map<std::string, unsigned long, std::less<>> bounds{{"--timeout", defaultMilliseconds}};
    if (!readBoundOptions(words, bounds, {"--timeout"})) {
        return usage();
    }
    const auto mode = words.empty() ? std::string() : words[0];
    const bool managedOnly = mode == "devices" && words.size() == 2 && words[1] == "--managed";
    const bool wellFormed = (mode == "devices" && (words.size() == 1 || managedOnly)) ||
        (mode == "device" && words.size() == 2) || (mode == "permissions" && words.size() == 1);
    if (!wellFormed) {
        return usage();
    }
    std::unique_ptr<nm::Bus> connected;
    if (const auto error = nm::Bus::connect(static_cast<std::uint64_t>(bounds["--timeout"]) * 1000, connected)) {
        return nm::failWith(*error);
    }
    nm::Bus& bus = *connected;
    if (mode == "devices") {
        return readThenPrint<std::vector<nm::ListedDevice>>(
            [&](auto& listed) { return nm::readDeviceList(bus, managedOnly, listed); }, nm::printDeviceList);
    }
    if (mode == "device") {
        return readThenPrint<nm::DeviceFacts>([&](auto& facts) { return nm::readDeviceFacts(bus, words[1], facts); },
                                              nm::printDeviceFacts);
    }
    return readThenPrint<std::vector<std::pair<std::string, std::string>>>(
        [&](auto& permissions) { return nm::readPermissions(bus, permissions); }, nm::printPermissions);
}
