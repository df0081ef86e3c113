/*
 * Prints what device_reading.cpp gathered as lines of FIELD:VALUE on standard output. It asks
 * nothing of the bus: a property that was not read shows as an empty value or, for the numbered
 * lists, as no line at all. Text that came from the bus goes through visibleText or ssidText on
 * its way to printf. printDeviceFacts sets the order of the lines and leaves the profile's part to
 * printProfile, while printAddresses serves both the device's addresses and the profile's.
 */
#include "device_printing.h"

#include <cstdio>

#include "device_words.h"
#include "dns_server.h"
#include "printed_text.h"
#include "udev_names.h"

namespace nm {

namespace {

void print(const char* field, const std::string& value)
{
    // The line is printed even when the value is empty, so a reader finds the field either way.
    // The temporary string lasts until printf returns, which is what makes c_str() usable here.
    std::printf("%s:%s\n", field, visibleText(value).c_str());
}

// Prints nothing more of an address record: the device's carry no label.
void nothingMore(const Strings&, int) { }

// Prints each address/prefix record of the aa{sv} at KEY of FROM as
// FIELD[n]:ADDRESS/PREFIX, n counting from 1, and hands each, with its n,
// to MORE for what else it prints of it.
template <typename More>
void printAddresses(const Properties& from, const char* key, const char* field, More more)
{
    const auto data = from.find(key);
    if (data == from.end()) {
        return;
    }
    int index = 0;
    for (const auto& record : data->second.records) {
        const auto address = record.find("address");
        const auto prefix = record.find("prefix");
        if (address == record.end() || prefix == record.end()) {
            continue;
        }
        // The number goes up only for a record that is printed: if the second of three lacks a
        // prefix, the third becomes [2] and the numbering has no gap.
        std::printf("%s[%d]:%s/%s\n", field, ++index, visibleText(address->second).c_str(),
                    visibleText(prefix->second).c_str());
        more(record, index);
    }
}

void printProfile(const Properties& settings)
{
    // With no profile read there are no PROFILE lines at all, rather than a set of empty ones.
    if (settings.empty()) {
        return;
    }
    print("PROFILE.UUID", textOf(settings, "connection.uuid"));
    print("PROFILE.IPV4.METHOD", textOf(settings, "ipv4.method"));
    // A label takes the number of its address, so with only the second address labelled the output
    // has LABEL[2] and no LABEL[1]. It follows that address's own line.
    printAddresses(settings, "ipv4.address-data", "PROFILE.IPV4.ADDRESS", [](const Strings& record, int index) {
        if (const auto label = record.find("label"); label != record.end() && !label->second.empty()) {
            std::printf("PROFILE.IPV4.LABEL[%d]:%s\n", index, visibleText(label->second).c_str());
        }
    });
    print("PROFILE.IPV4.GATEWAY", textOf(settings, "ipv4.gateway"));
    int index = 0;
    // The presence of dns-data decides, not its contents: when it is there but empty, no server is
    // printed and the numeric list is not consulted.
    if (const auto data = settings.find("ipv4.dns-data"); data != settings.end()) {
        for (const std::string& server : data->second.texts) {
            std::printf("PROFILE.IPV4.DNS[%d]:%s\n", ++index, visibleText(server).c_str());
        }
    } else if (const auto dns = settings.find("ipv4.dns"); dns != settings.end()) {
        for (const std::uint32_t server : dns->second.numbers) {
            std::printf("PROFILE.IPV4.DNS[%d]:%s\n", ++index, dottedAddress(server).c_str());
        }
    }
    // What it takes from a lease, in nmcli's words; NetworkManager leaves
    // out a flag that is not set.
    for (const auto& [key, field] : {std::pair{"ipv4.ignore-auto-dns", "PROFILE.IPV4.IGNORE-AUTO-DNS"},
                                     std::pair{"ipv4.never-default", "PROFILE.IPV4.NEVER-DEFAULT"}}) {
        const std::string& flag = textOf(settings, key);
        print(field, flag.empty() ? "no" : flag);
    }
    if (const auto ssid = settings.find("802-11-wireless.ssid"); ssid != settings.end()) {
        // An SSID is bytes and need not be text, so it goes through ssidText instead of print.
        std::printf("PROFILE.WIFI.SSID:%s\n", ssidText(ssid->second.bytes).c_str());
    }
}

} // namespace

void printDeviceFacts(const DeviceFacts& facts)
{
    const std::uint32_t type = numberOf(facts.device, "DeviceType");
    const std::uint32_t state = numberOf(facts.device, "State");
    // The flag counts only once the device is activated, the same condition under which
    // readDeviceList asks for it.
    const bool external =
        state == stateActivated && (numberOf(facts.connection, "StateFlags") & activationExternal) != 0;
    const Hardware hardware = hardwareNames(textOf(facts.device, "Interface"));
    // facts.generic is filled only for a device of the generic type; for others there is no
    // description to pass on.
    print("GENERAL.TYPE", typeDescription(type, textOf(facts.generic, "TypeDescription")));
    print("GENERAL.VENDOR", hardware.vendor);
    print("GENERAL.PRODUCT", hardware.product);
    print("GENERAL.HWADDR", textOf(facts.device, "HwAddress"));
    std::printf("GENERAL.STATE:%u (%s)\n", state, stateText(state, external).c_str());
    print("GENERAL.CONNECTION", textOf(facts.connection, "Id"));
    print("GENERAL.CON-UUID", textOf(facts.connection, "Uuid"));
    printAddresses(facts.addresses, "AddressData", "IP4.ADDRESS", nothingMore);
    print("IP4.GATEWAY", textOf(facts.addresses, "Gateway"));
    int index = 0;
    // As with the profile's servers, the newer property wins by being present, and the plain
    // numbers are used only without it.
    if (const auto data = facts.addresses.find("NameserverData"); data != facts.addresses.end()) {
        for (const auto& record : data->second.records) {
            // From 1.52 on a server may be a URI (dns+tls://...), which
            // nmcli prints in its place; it has no plain address then.
            const auto uri = record.find("uri");
            const auto address = uri != record.end() ? uri : record.find("address");
            if (address != record.end()) {
                std::printf("IP4.DNS[%d]:%s\n", ++index, visibleText(address->second).c_str());
            }
        }
    } else if (const auto numbers = facts.addresses.find("Nameservers"); numbers != facts.addresses.end()) {
        for (const std::uint32_t server : numbers->second.numbers) {
            std::printf("IP4.DNS[%d]:%s\n", ++index, dottedAddress(server).c_str());
        }
    }
    // For a device that runs no profile these are the settings of the one readCandidate picked, so
    // PROFILE.UUID can have a value while GENERAL.CON-UUID is empty.
    printProfile(facts.settings);
    // The counter is shared with the DNS servers above; without the reset, two servers would make
    // the first option [3].
    index = 0;
    if (const auto found = facts.lease.find("Options"); found != facts.lease.end()) {
        for (const auto& [key, value] : found->second.strings) {
            std::printf("DHCP4.OPTION[%d]:%s = %s\n", ++index, visibleText(key).c_str(), visibleText(value).c_str());
        }
    }
}

void printDeviceList(const std::vector<ListedDevice>& listed)
{
    for (const auto& device : listed) {
        // Three values share a line with colons between them, so each also goes through
        // terseEscaped, after visibleText; in printDeviceFacts the value ends its line and needs
        // no such step. The state text skips visibleText because readDeviceList makes it from a
        // number and a flag, not from text off the bus.
        std::printf("%s:%s:%s\n", terseEscaped(visibleText(device.name)).c_str(),
                    terseEscaped(visibleText(device.type)).c_str(), terseEscaped(device.stateText).c_str());
    }
}

void printPermissions(const std::vector<std::pair<std::string, std::string>>& permissions)
{
    for (const auto& [name, answer] : permissions) {
        // Printed in the order given, with no terse escaping of either part.
        std::printf("%s:%s\n", visibleText(name).c_str(), visibleText(answer).c_str());
    }
}

} // namespace nm
