// What a change of the writer's makes of a profile, as a function of the
// profile alone: the settings NetworkManager sent in, the IPv4 keys the
// change names, the settings to send back out. Every key the change does not
// name goes back as it came; the older form of a key that NetworkManager
// sends beside the current one (and would take over it, though it holds
// less) is left out; what the profile takes from a lease stays the
// profile's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings_value.h"

namespace nm {

struct Ipv4Change {
    enum class Kind {
        // One address replaced; the rest of a manual or shared profile kept,
        // one on a lease made manual.
        Address,
        // The whole static configuration given back (the way back).
        Static,
        // Automatic: where the address and gateway come from, nothing else.
        Automatic,
    };
    struct Address {
        std::string address;
        std::uint32_t prefix = 0;
        // Static: the label the address had (none: empty).
        std::string label;
    };
    Kind kind = Kind::Automatic;
    // Address: the address and prefix; Static: every address, in order.
    std::vector<Address> addresses;
    // Address: the address the new one takes the place of, keeping its
    // other attributes (its label); empty, or one the profile does not
    // hold: the new one comes first.
    std::string replaced;
    // Static: the method given back, "manual" or "shared".
    std::string method = "manual";
    // Static: the gateway given back; Address on a lease: the lease's.
    // Empty: none.
    std::string gateway;
    // Static: the DNS servers given back, each as the profile wrote it;
    // Address on a lease: the lease's, which follow the profile's own
    // where the profile takes the lease's.
    std::vector<std::string> dns;
};

struct Rewrite {
    Settings settings;
    // Why the change cannot be made to this profile (its method is one a
    // change would turn into another); empty when it can.
    std::string refused;
};

Rewrite rewrite(const Settings& profile, const Ipv4Change& change);

} // namespace nm
