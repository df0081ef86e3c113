#include "settings_rewrite.h"

#include <optional>
#include <string_view>

#include "dns_server.h"

namespace nm {

namespace {

// The older form of a list or a name that NetworkManager still sends beside
// the current one, and which it would take over the current one were both
// sent back, though it holds less (no route tables or labels, no DNS server
// names): setting (empty: every setting), older key, current key.
struct OlderKey {
    std::string_view setting;
    std::string_view older;
    std::string_view current;
};
constexpr OlderKey olderKeys[] = {
    {"ipv4", "addresses", "address-data"},
    {"ipv4", "routes", "route-data"},
    {"ipv4", "dns", "dns-data"},
    {"ipv6", "addresses", "address-data"},
    {"ipv6", "routes", "route-data"},
    {"ipv6", "dns", "dns-data"},
    {"connection", "master", "controller"},
    {"connection", "slave-type", "port-type"},
    {"connection", "autoconnect-slaves", "autoconnect-ports"},
    {"", "mac-address-blacklist", "mac-address-denylist"},
};

bool olderBesideCurrent(std::string_view setting, std::string_view key, const Setting& keys)
{
    for (const OlderKey& pair : olderKeys) {
        if ((pair.setting.empty() || pair.setting == setting) && pair.older == key && valueOf(keys, pair.current)) {
            return true;
        }
    }
    return false;
}

// What the change does to one IPv4 key: keeps it, leaves it out, or puts
// VALUE in its place.
struct Named {
    std::string key;
    std::optional<SettingValue> value;
};

std::string textOf(const Setting* keys, std::string_view key)
{
    const SettingValue* value = keys ? valueOf(*keys, key) : nullptr;
    return value ? value->text : std::string();
}

bool flagOf(const Setting* keys, std::string_view key)
{
    const SettingValue* value = keys ? valueOf(*keys, key) : nullptr;
    return value && value->type == "b" && value->bits != 0;
}

std::string addressOf(const SettingValue& record)
{
    const SettingValue* address = memberOf(record, "address");
    return address ? address->text : std::string();
}

SettingValue addressRecord(const Ipv4Change::Address& address)
{
    std::vector<std::pair<std::string, SettingValue>> members{{"address", textValue(address.address)},
                                                              {"prefix", numberValue(address.prefix)}};
    if (!address.label.empty()) {
        members.emplace_back("label", textValue(address.label));
    }
    return recordValue(std::move(members));
}

// A record with its address and prefix replaced, its other members (a
// label) kept in their places.
SettingValue withAddress(const SettingValue& record, const Ipv4Change::Address& address)
{
    SettingValue edited = record;
    for (SettingValue& entry : edited.items) {
        if (entry.items.size() != 2 || entry.items[1].items.size() != 1) {
            continue;
        }
        if (entry.items[0].text == "address") {
            entry.items[1].items[0] = textValue(address.address);
        } else if (entry.items[0].text == "prefix") {
            entry.items[1].items[0] = numberValue(address.prefix);
        }
    }
    return edited;
}

// The profile's addresses with the change's in place of the one it
// replaces (keeping that one's label), or first where the profile holds
// no such address; any other record of the new address is left out.
SettingValue editedAddresses(const Setting* ipv4, const Ipv4Change& change)
{
    const Ipv4Change::Address& address = change.addresses.front();
    const SettingValue* data = ipv4 ? valueOf(*ipv4, "address-data") : nullptr;
    std::vector<SettingValue> records;
    std::size_t replaceAt = data ? data->items.size() : 0;
    for (std::size_t i = 0; data && !change.replaced.empty() && i < data->items.size(); ++i) {
        if (addressOf(data->items[i]) == change.replaced) {
            replaceAt = i;
            break;
        }
    }
    if (!data || replaceAt == data->items.size()) {
        records.push_back(addressRecord(address));
    }
    for (std::size_t i = 0; data && i < data->items.size(); ++i) {
        if (i == replaceAt) {
            records.push_back(withAddress(data->items[i], address));
        } else if (addressOf(data->items[i]) != address.address) {
            records.push_back(data->items[i]);
        }
    }
    return arrayValue("a{sv}", std::move(records));
}

// The profile's own DNS servers as it wrote them (dns-data; the older au
// form where it sent only that).
std::vector<std::string> ownDnsServers(const Setting* ipv4)
{
    std::vector<std::string> servers;
    if (const SettingValue* data = ipv4 ? valueOf(*ipv4, "dns-data") : nullptr) {
        for (const SettingValue& entry : data->items) {
            servers.push_back(entry.text);
        }
    } else if (const SettingValue* numbers = ipv4 ? valueOf(*ipv4, "dns") : nullptr) {
        for (const SettingValue& number : numbers->items) {
            servers.push_back(dottedAddress(static_cast<std::uint32_t>(number.bits)));
        }
    }
    return servers;
}

std::optional<SettingValue> dnsList(const std::vector<std::string>& servers)
{
    if (servers.empty()) {
        return std::nullopt;
    }
    std::vector<SettingValue> entries;
    for (const std::string& server : servers) {
        entries.push_back(textValue(server));
    }
    return arrayValue("s", std::move(entries));
}

std::optional<SettingValue> textOrNone(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<SettingValue>(textValue(text));
}

// The profile's own DNS servers, followed by the lease's where the profile
// takes them and they are not among its own already.
std::vector<std::string> serversFromLease(const Setting* ipv4, const Ipv4Change& change)
{
    std::vector<std::string> servers = ownDnsServers(ipv4);
    if (flagOf(ipv4, "ignore-auto-dns")) {
        return servers;
    }
    for (const std::string& leased : change.dns) {
        bool known = false;
        for (const std::string& own : servers) {
            known = known || dnsServerAddress(own) == dnsServerAddress(leased);
        }
        if (!known) {
            servers.push_back(leased);
        }
    }
    return servers;
}

bool keepsItsMethod(std::string_view method)
{
    return method == "manual" || method == "shared";
}

// The IPv4 keys the change names, and what becomes of each; empty, with
// REFUSED set, where the profile's method is one the change would turn into
// another unasked.
std::vector<Named> namedKeys(const Setting* ipv4, const Ipv4Change& change, std::string& refused)
{
    const std::string method = ipv4 && valueOf(*ipv4, "method") ? textOf(ipv4, "method") : "auto";
    std::vector<Named> named;
    switch (change.kind) {
    case Ipv4Change::Kind::Address:
        if (keepsItsMethod(method)) {
            // The gateway it has or has not, its DNS servers with their
            // names, stay as the person set them.
            named = {{"address-data", editedAddresses(ipv4, change)}, {"addresses", {}}};
        } else if (method == "auto") {
            const std::string own = textOf(ipv4, "gateway");
            named = {{"method", textValue("manual")},
                     {"address-data", editedAddresses(ipv4, change)},
                     {"addresses", {}},
                     {"gateway", textOrNone(own.empty() ? change.gateway : own)},
                     {"dns-data", dnsList(serversFromLease(ipv4, change))},
                     {"dns", {}}};
        } else {
            refused = "its IPv4 method is '" + method + "', which a static address would change";
        }
        break;
    case Ipv4Change::Kind::Static: {
        std::vector<SettingValue> records;
        for (const Ipv4Change::Address& address : change.addresses) {
            records.push_back(addressRecord(address));
        }
        named = {{"method", textValue(change.method)},
                 {"address-data", arrayValue("a{sv}", std::move(records))},
                 {"addresses", {}},
                 {"gateway", textOrNone(change.gateway)},
                 {"dns-data", dnsList(change.dns)},
                 {"dns", {}}};
        break;
    }
    case Ipv4Change::Kind::Automatic:
        if (!keepsItsMethod(method) && method != "auto") {
            refused = "its IPv4 method is '" + method + "', which automatic addressing would change";
            break;
        }
        named = {{"method", textValue("auto")}, {"address-data", {}}, {"addresses", {}}, {"gateway", {}}};
        // A profile that ignores the lease's DNS servers keeps its own: the
        // lease brings none in their place.
        if (!flagOf(ipv4, "ignore-auto-dns")) {
            named.push_back({"dns-data", {}});
            named.push_back({"dns", {}});
        }
        break;
    }
    return named;
}

const Named* namedIn(const std::vector<Named>& named, std::string_view key)
{
    for (const Named& entry : named) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

Setting rewrittenIpv4(const Setting* ipv4, const std::vector<Named>& named)
{
    Setting keys;
    std::vector<std::string> written;
    for (const auto& [key, value] : ipv4 ? *ipv4 : Setting()) {
        const Named* change = namedIn(named, key);
        if (!change) {
            if (!olderBesideCurrent("ipv4", key, *ipv4)) {
                keys.emplace_back(key, value);
            }
            continue;
        }
        if (change->value) {
            keys.emplace_back(key, *change->value);
        }
        written.push_back(key);
    }
    for (const Named& change : named) {
        bool done = false;
        for (const std::string& key : written) {
            done = done || key == change.key;
        }
        if (!done && change.value) {
            keys.emplace_back(change.key, *change.value);
        }
    }
    return keys;
}

} // namespace

Rewrite rewrite(const Settings& profile, const Ipv4Change& change)
{
    Rewrite result;
    const Setting* ipv4 = settingOf(profile, "ipv4");
    const std::vector<Named> named = namedKeys(ipv4, change, result.refused);
    if (!result.refused.empty()) {
        return result;
    }
    for (const auto& [name, keys] : profile) {
        if (name == "ipv4") {
            result.settings.emplace_back(name, rewrittenIpv4(ipv4, named));
            continue;
        }
        Setting kept;
        for (const auto& [key, value] : keys) {
            if (!olderBesideCurrent(name, key, keys)) {
                kept.emplace_back(key, value);
            }
        }
        result.settings.emplace_back(name, std::move(kept));
    }
    if (!ipv4) {
        result.settings.emplace_back("ipv4", rewrittenIpv4(nullptr, named));
    }
    return result;
}

} // namespace nm
