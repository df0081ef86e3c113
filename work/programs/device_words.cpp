/*
 * Turns a device's numeric type and state into words by plain lookup. Both functions keep no state
 * and answer "unknown" for a number they have no words for, so callers need no check of their own.
 */
#include "device_words.h"

#include <array>

namespace nm {

std::string typeDescription(std::uint32_t deviceType, std::string_view genericDescription)
{
    // Indexed by NetworkManager's NMDeviceType. A veth is named as the
    // ethernet device it behaves as; gaps are numbers no longer used.
    static constexpr std::array<const char*, 35> names = {
        "unknown", "ethernet",  "wifi",       "unknown",       "unknown",  "bt",         "olpc-mesh",
        "wimax",   "modem",     "infiniband", "bond",          "vlan",     "adsl",       "bridge",
        "generic", "team",      "tun",        "iptunnel",      "macvlan",  "vxlan",      "ethernet",
        "macsec",  "dummy",     "ppp",        "ovs-interface", "ovs-port", "ovs-bridge", "wpan",
        "6lowpan", "wireguard", "wifi-p2p",   "vrf",           "loopback", "hsr",        "ipvlan",
    };
    // The device's own description wins only when there is one; an empty one falls through to the
    // table, where entry 14 reads "generic".
    if (deviceType == deviceTypeGeneric && !genericDescription.empty()) {
        return std::string(genericDescription);
    }
    // The table ends at 34, "ipvlan", so 35 and above must be stopped here before they index past
    // it.
    return deviceType < names.size() ? names[deviceType] : "unknown";
}

std::string stateText(std::uint32_t state, bool external)
{
    switch (state) {
    case stateUnmanaged: return "unmanaged";
    case stateUnavailable: return "unavailable";
    case stateDisconnected: return "disconnected";
    case statePrepare: return "connecting (prepare)";
    case stateConfig: return "connecting (configuring)";
    case stateNeedAuth: return "connecting (need authentication)";
    case stateIpConfig: return "connecting (getting IP configuration)";
    case stateIpCheck: return "connecting (checking IP connectivity)";
    case stateSecondaries: return "connecting (starting secondary connections)";
    // Only an activated device shows the external mark; in the other states the flag changes
    // nothing.
    case stateActivated: return external ? "connected (externally)" : "connected";
    case stateDeactivating: return "deactivating";
    case stateFailed: return "connection failed";
    // States match exactly, not by range: 45 is "unknown", not "connecting (prepare)".
    default: return "unknown";
    }
}

} // namespace nm
