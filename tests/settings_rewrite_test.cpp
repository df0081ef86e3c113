// What a change makes of a profile (work/programs/settings_rewrite.h), on
// profiles built by hand: a row a profile and a change, named by what the
// profile holds, with the IPv4 setting the change must send back or the
// reason it refuses.
#include "work/programs/settings_rewrite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace nm {

// Being in namespace nm lets argument-dependent lookup find this operator from inside the standard
// library and GoogleTest templates that compare whole settings. From the unnamed namespace below,
// those nested comparisons would not see it.
bool operator==(const SettingValue& a, const SettingValue& b)
{
    // Nested values compare through this same operator, item by item and in order, so two lists
    // with the same addresses in a different order are unequal. The type takes part too: an empty
    // list of texts differs from an empty list of records.
    return a.type == b.type && a.text == b.text && a.bits == b.bits && a.items == b.items;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, and uses it to print
// nested settings in a readable form. It affects the failure message, not the result.
void PrintTo(const SettingValue& value, std::ostream* out)
{
    // Texts have to be taken first: their type is one letter and they hold no items, so the next
    // branch would print their bits and lose the words.
    if (value.type == "s") {
        *out << '"' << value.text << '"';
        return;
    }
    // A plain number or boolean prints as its type and raw bits. The bits are unsigned, so an "i"
    // holding -5 in 64 bits shows as i:18446744073709551611. The length check leaves an empty
    // container with a longer type to the bracketed form below.
    if (value.items.empty() && value.type.size() == 1) {
        *out << value.type << ':' << value.bits;
        return;
    }
    *out << value.type << '[';
    for (const SettingValue& item : value.items) {
        // The recursion unfolds a list of address records down to each text and number, with a
        // space after each item.
        PrintTo(item, out);
        *out << ' ';
    }
    *out << ']';
}

} // namespace nm

namespace {

using nm::arrayValue;
using nm::booleanValue;
using nm::Ipv4Change;
using nm::numberValue;
using nm::recordValue;
using nm::Setting;
using nm::Settings;
using nm::SettingValue;
using nm::textValue;

// Builds one record of an address-data list, for both the profiles given and the results expected.
SettingValue address(const std::string& text, std::uint32_t prefix, const std::string& label = {})
{
    std::vector<std::pair<std::string, SettingValue>> members{{"address", textValue(text)},
                                                              {"prefix", numberValue(prefix)}};
    // An empty label adds no member at all. Since the comparison looks at the items, a record with
    // an empty label would not equal one without a label, and the rows with unlabelled addresses
    // rely on the latter.
    if (!label.empty()) {
        members.emplace_back("label", textValue(label));
    }
    return recordValue(std::move(members));
}

SettingValue addresses(std::vector<SettingValue> records)
{
    // The element type is the D-Bus signature of a dictionary from string to variant. It is named
    // explicitly because an empty list has no record to show its type.
    return arrayValue("a{sv}", std::move(records));
}

// Used for the DNS servers, search domains and hardware address lists alike. Order and spelling
// are kept as given, so a server written with its name stays distinct from the bare address.
SettingValue texts(const std::vector<std::string>& items)
{
    std::vector<SettingValue> values;
    for (const std::string& item : items) {
        values.push_back(textValue(item));
    }
    return arrayValue("s", std::move(values));
}

// The older au form NetworkManager sends beside address-data and dns-data.
SettingValue numbers(std::vector<std::uint32_t> items)
{
    std::vector<SettingValue> values;
    for (const std::uint32_t item : items) {
        values.push_back(numberValue(item));
    }
    return arrayValue("u", std::move(values));
}

// A change to one new address. The gateway and DNS servers stand for what the lease supplied: the
// lease rows expect them to fill what the profile lacks, while the manual rows expect them to be
// ignored.
Ipv4Change addressChange(const std::string& text, std::uint32_t prefix, const std::string& replaced,
                         const std::string& gateway = {}, std::vector<std::string> dns = {})
{
    Ipv4Change change;
    change.kind = Ipv4Change::Kind::Address;
    // The third member, the label, stays empty. Where a row expects a label on the new address,
    // the rewrite must have taken it from the record being replaced.
    change.addresses = {{text, prefix, {}}};
    // May be empty, as for a profile on a lease, or name an address the profile lacks. In the
    // second case the rows expect the new address at the front of the list.
    change.replaced = replaced;
    change.gateway = gateway;
    change.dns = std::move(dns);
    return change;
}

Ipv4Change automatic()
{
    // No kind is set, so the rows for the automatic method depend on a default-constructed change
    // meaning just that. Another default in Ipv4Change would change what these rows ask for.
    return Ipv4Change{};
}

// Unlike addressChange, this carries a complete configuration to put back: all addresses with
// their labels, the DNS servers as written, and the method, which may also be "shared". An empty
// gateway or DNS list means the profile ends up without that key.
Ipv4Change wayBack(std::vector<Ipv4Change::Address> all, const std::string& gateway, std::vector<std::string> dns,
                   const std::string& method = "manual")
{
    Ipv4Change change;
    change.kind = Ipv4Change::Kind::Static;
    change.addresses = std::move(all);
    change.gateway = gateway;
    change.dns = std::move(dns);
    change.method = method;
    return change;
}

// A manual profile as NetworkManager 1.42 sends one: both forms of its
// lists, an address with a label, a DNS server with its name.
Setting manualIpv4()
{
    // The method must stay first, because withMethod overwrites the first entry. The number under
    // dns is the server of dns-data in the older form: read from the lowest byte up, 0x350200c0 is
    // c0, 00, 02, 35, which is 192, 0, 2, 53. The rows expect addresses and dns to be gone from
    // the result, leaving address-data and dns-data.
    return {{"method", textValue("manual")},
            {"addresses", arrayValue("au", {})},
            {"address-data", addresses({address("192.0.2.60", 24, "eth0:office"), address("10.1.2.3", 8)})},
            {"gateway", textValue("192.0.2.1")},
            {"dns", numbers({0x350200c0})},
            {"dns-data", texts({"192.0.2.53#dns.example"})},
            {"dns-search", texts({"example.org"})},
            {"may-fail", booleanValue(true)}};
}

// A profile on a lease with an address and a DNS server of its own.
Setting leaseIpv4(std::vector<std::pair<std::string, SettingValue>> more = {})
{
    Setting ipv4{{"method", textValue("auto")},
                 {"address-data", addresses({address("192.0.2.200", 24)})},
                 {"dns-data", texts({"192.0.2.54#dns.example"})},
                 {"dns-search", texts({"example.org"})}};
    // Extra keys go behind the usual ones, and the expected settings must list them in that place
    // because key order is compared. The parameter is this function's own copy, so its entries can
    // be moved out.
    for (auto& entry : more) {
        ipv4.push_back(std::move(entry));
    }
    return ipv4;
}

Setting withMethod(Setting ipv4, const std::string& method)
{
    // Changes the first entry without looking at its key, so the setting passed in must be
    // non-empty and start with its method. The setting is taken by value, which leaves the
    // caller's untouched.
    ipv4.front().second = textValue(method);
    return ipv4;
}

// One case of the table. The name becomes part of the test's name, so it must be unique and
// consist of letters, digits and underscores.
struct Row {
    std::string name;
    Setting ipv4;
    Ipv4Change change;
    // The IPv4 setting sent back, its keys in order; or, where the change
    // is refused, the words the reason holds.
    Setting expected;
    // Empty means the change must succeed and the expected setting is compared. Otherwise the
    // expected setting is not looked at. The default lets successful rows leave this member out.
    std::string refusedSaying = {};
};

// Without this, GoogleTest would show the parameter as a dump of the struct's bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Puts the IPv4 setting between two fixed neighbours, so each successful row also checks that the
// connection and IPv6 settings come back unchanged and in place. An empty argument still gives an
// "ipv4" entry, one without keys; the last test covers a profile that has no such entry.
Settings profileWith(const Setting& ipv4)
{
    return {{"connection", {{"id", textValue("Office")}, {"uuid", textValue("0b0e6a0c-2f51-4d3c-9a51-0d3c1e5b7a11")}}},
            {"ipv4", ipv4},
            {"ipv6", {{"method", textValue("disabled")}}}};
}

class SettingsRewrite : public testing::TestWithParam<Row> { };

// Runs once for each row below. The same wrapper builds the profile handed in and the one
// expected, so any difference comes from the rewrite of the row's IPv4 setting or from a neighbour
// it disturbed.
TEST_P(SettingsRewrite, SendsBackTheProfileWithOnlyTheNamedKeysChanged)
{
    const Row& row = GetParam();
    const nm::Rewrite rewritten = nm::rewrite(profileWith(row.ipv4), row.change);
    if (!row.refusedSaying.empty()) {
        // Looks for a part of the reason, so the words around it may change freely. A refusal must
        // also return no settings, which leaves a caller nothing half-changed to send.
        EXPECT_NE(rewritten.refused.find(row.refusedSaying), std::string::npos) << rewritten.refused;
        EXPECT_TRUE(rewritten.settings.empty());
        return;
    }
    // Stops here on an unexpected refusal and prints its reason, instead of failing later on an
    // empty result.
    ASSERT_EQ(rewritten.refused, "");
    const Settings expected = profileWith(row.expected);
    // Has to be an assertion that ends the test: the loop below indexes both lists by the expected
    // size and would read past the end of a shorter result.
    ASSERT_EQ(rewritten.settings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rewritten.settings[i].first, expected[i].first);
        // Key order counts here. Keys the profile already had keep their place and new ones follow
        // at the end: in the DNS over TLS row, dns-data stays second while address-data and
        // gateway are appended.
        EXPECT_EQ(rewritten.settings[i].second, expected[i].second) << "setting " << expected[i].first;
    }
}

const SettingValue office = address("192.0.2.61", 24, "eth0:office");

INSTANTIATE_TEST_SUITE_P(
    Profiles, SettingsRewrite,
    testing::Values(
        // A manual profile keeps everything but the address it replaces,
        // which keeps its label and place; the lease's values go unused.
        Row{"manual_replacing_its_first_address",
            manualIpv4(),
            addressChange("192.0.2.61", 24, "192.0.2.60", "192.0.2.254", {"192.0.2.99"}),
            {{"method", textValue("manual")},
             {"address-data", addresses({office, address("10.1.2.3", 8)})},
             {"gateway", textValue("192.0.2.1")},
             {"dns-data", texts({"192.0.2.53#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"may-fail", booleanValue(true)}}},
        Row{"manual_replacing_its_second_address",
            manualIpv4(),
            addressChange("10.1.2.4", 8, "10.1.2.3"),
            {{"method", textValue("manual")},
             {"address-data", addresses({address("192.0.2.60", 24, "eth0:office"), address("10.1.2.4", 8)})},
             {"gateway", textValue("192.0.2.1")},
             {"dns-data", texts({"192.0.2.53#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"may-fail", booleanValue(true)}}},
        // An address it does not hold comes first; another record of the
        // new address goes.
        Row{"manual_replacing_an_address_it_does_not_hold",
            manualIpv4(),
            addressChange("10.1.2.3", 8, "198.51.100.1"),
            {{"method", textValue("manual")},
             {"address-data", addresses({address("10.1.2.3", 8), address("192.0.2.60", 24, "eth0:office")})},
             {"gateway", textValue("192.0.2.1")},
             {"dns-data", texts({"192.0.2.53#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"may-fail", booleanValue(true)}}},
        // Sharing its connection stays sharing, on its new address.
        Row{"shared",
            withMethod(manualIpv4(), "shared"),
            addressChange("192.0.2.61", 24, "192.0.2.60"),
            {{"method", textValue("shared")},
             {"address-data", addresses({office, address("10.1.2.3", 8)})},
             {"gateway", textValue("192.0.2.1")},
             {"dns-data", texts({"192.0.2.53#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"may-fail", booleanValue(true)}}},
        Row{"link_local",
            withMethod(manualIpv4(), "link-local"),
            addressChange("169.254.3.4", 16, ""),
            {},
            "its IPv4 method is 'link-local'"},
        Row{"disabled",
            withMethod(manualIpv4(), "disabled"),
            addressChange("192.0.2.61", 24, ""),
            {},
            "its IPv4 method is 'disabled'"},
        // From a lease: manual, the new address first, the profile's own
        // DNS servers as written and then the lease's not among them.
        Row{"lease_with_dns_servers_of_its_own",
            leaseIpv4(),
            addressChange("192.0.2.31", 24, "", "192.0.2.1", {"192.0.2.53", "192.0.2.54"}),
            {{"method", textValue("manual")},
             {"address-data", addresses({address("192.0.2.31", 24), address("192.0.2.200", 24)})},
             {"dns-data", texts({"192.0.2.54#dns.example", "192.0.2.53"})},
             {"dns-search", texts({"example.org"})},
             {"gateway", textValue("192.0.2.1")}}},
        Row{"lease_with_a_dns_over_tls_uri_of_its_own",
            {{"method", textValue("auto")}, {"dns-data", texts({"dns+tls://192.0.2.54:853#dns.example"})}},
            addressChange("192.0.2.31", 24, "", "192.0.2.1", {"192.0.2.54"}),
            {{"method", textValue("manual")},
             {"dns-data", texts({"dns+tls://192.0.2.54:853#dns.example"})},
             {"address-data", addresses({address("192.0.2.31", 24)})},
             {"gateway", textValue("192.0.2.1")}}},
        Row{"lease_whose_dns_servers_it_ignores",
            leaseIpv4({{"ignore-auto-dns", booleanValue(true)}}),
            addressChange("192.0.2.31", 24, "", "192.0.2.1", {"192.0.2.53"}),
            {{"method", textValue("manual")},
             {"address-data", addresses({address("192.0.2.31", 24), address("192.0.2.200", 24)})},
             {"dns-data", texts({"192.0.2.54#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"ignore-auto-dns", booleanValue(true)},
             {"gateway", textValue("192.0.2.1")}}},
        Row{"lease_whose_dns_servers_it_ignores_with_none_of_its_own",
            {{"method", textValue("auto")}, {"ignore-auto-dns", booleanValue(true)}},
            addressChange("192.0.2.31", 24, "", "192.0.2.1", {"192.0.2.53"}),
            {{"method", textValue("manual")},
             {"ignore-auto-dns", booleanValue(true)},
             {"address-data", addresses({address("192.0.2.31", 24)})},
             {"gateway", textValue("192.0.2.1")}}},
        // Its own gateway, and never taking the default route, stay its own.
        Row{"lease_with_a_gateway_of_its_own_never_the_default",
            {{"method", textValue("auto")},
             {"gateway", textValue("192.0.2.254")},
             {"never-default", booleanValue(true)}},
            addressChange("192.0.2.31", 24, "", "192.0.2.1", {}),
            {{"method", textValue("manual")},
             {"gateway", textValue("192.0.2.254")},
             {"never-default", booleanValue(true)},
             {"address-data", addresses({address("192.0.2.31", 24)})}}},
        // Automatic: where the address and gateway come from, nothing the
        // profile says about the lease.
        Row{"manual_to_automatic",
            manualIpv4(),
            automatic(),
            {{"method", textValue("auto")}, {"dns-search", texts({"example.org"})}, {"may-fail", booleanValue(true)}}},
        Row{"manual_ignoring_the_leases_dns_servers_to_automatic",
            [] {
                Setting ipv4 = manualIpv4();
                // This flag is what makes dns-data survive the switch to automatic. In the row
                // above, the same profile without it loses its DNS servers.
                ipv4.emplace_back("ignore-auto-dns", booleanValue(true));
                // This and the next flag concern the default route and the lease's routes, so they
                // must pass through the switch unchanged, in the order added here.
                ipv4.emplace_back("never-default", booleanValue(true));
                ipv4.emplace_back("ignore-auto-routes", booleanValue(true));
                return ipv4;
            }(),
            automatic(),
            {{"method", textValue("auto")},
             {"dns-data", texts({"192.0.2.53#dns.example"})},
             {"dns-search", texts({"example.org"})},
             {"may-fail", booleanValue(true)},
             {"ignore-auto-dns", booleanValue(true)},
             {"never-default", booleanValue(true)},
             {"ignore-auto-routes", booleanValue(true)}}},
        Row{"shared_to_automatic",
            withMethod(manualIpv4(), "shared"),
            automatic(),
            {{"method", textValue("auto")}, {"dns-search", texts({"example.org"})}, {"may-fail", booleanValue(true)}}},
        Row{"disabled_to_automatic",
            withMethod(manualIpv4(), "disabled"),
            automatic(),
            {},
            "its IPv4 method is 'disabled'"},
        Row{"no_ipv4_setting_to_automatic", {}, automatic(), {{"method", textValue("auto")}}},
        // The way back: the method, every address with its label, the DNS
        // servers as they were written.
        Row{"automatic_given_back_its_shared_configuration",
            leaseIpv4(),
            wayBack({{"10.42.0.1", 24, "eth0:share"}, {"10.1.2.3", 8, {}}}, "",
                    {"dns+tls://192.0.2.53#dns.example", "192.0.2.54"}, "shared"),
            {{"method", textValue("shared")},
             {"address-data", addresses({address("10.42.0.1", 24, "eth0:share"), address("10.1.2.3", 8)})},
             {"dns-data", texts({"dns+tls://192.0.2.53#dns.example", "192.0.2.54"})},
             {"dns-search", texts({"example.org"})}}},
        Row{"automatic_given_back_a_manual_address_without_gateway_or_dns",
            leaseIpv4({{"gateway", textValue("192.0.2.1")}}),
            wayBack({{"192.0.2.61", 24, {}}}, "", {}),
            {{"method", textValue("manual")},
             {"address-data", addresses({address("192.0.2.61", 24)})},
             {"dns-search", texts({"example.org"})}}}),
    [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

// Checks the settings a change is not about, and a profile that comes without any IPv4 setting.
TEST(SettingsRewriteOtherSettings, GoBackAsTheyCameButTheOlderFormBesideTheCurrent)
{
    // Two older keys, master and slave-type, stand beside their current names, controller and
    // port-type, and are expected to be dropped. The negative priority checks that a signed value
    // returns with its type and all 64 bits intact.
    const Setting connection{{"id", textValue("Office")},
                             {"master", textValue("br0")},
                             {"controller", textValue("br0")},
                             {"slave-type", textValue("bridge")},
                             {"port-type", textValue("bridge")},
                             {"autoconnect-priority", SettingValue{"i", {}, static_cast<std::uint64_t>(-5), {}}}};
    // Used both in the profile and in the expected result, so the route must come back exactly as
    // it went in.
    SettingValue route = recordValue({{"dest", textValue("fd01::")}, {"prefix", numberValue(48)}});
    // Holds both cases in one setting: routes goes because route-data is there, while
    // mac-address-blacklist has no current counterpart here and stays.
    const Setting ipv6{{"method", textValue("manual")},
                       {"routes", arrayValue("(ayuayu)", {})},
                       {"route-data", arrayValue("a{sv}", {route})},
                       {"mac-address-blacklist", texts({"00:11:22:33:44:55"})}};
    // Here the same blacklist key does have its current form beside it, so it goes. Whether a key
    // is dropped thus depends on its neighbours within the same setting, not on its name alone.
    const Setting wired{{"mac-address-blacklist", texts({"00:11:22:33:44:55"})},
                        {"mac-address-denylist", texts({"00:11:22:33:44:55"})},
                        {"mtu", numberValue(1400)}};
    const nm::Rewrite rewritten =
        nm::rewrite({{"connection", connection}, {"ipv6", ipv6}, {"802-3-ethernet", wired}}, automatic());
    // Three settings go in and four come out, because the change adds the IPv4 one. The assertion
    // guards the fixed indexes used below.
    ASSERT_EQ(rewritten.settings.size(), 4u);
    EXPECT_EQ(rewritten.settings[0].second,
              (Setting{{"id", textValue("Office")},
                       {"controller", textValue("br0")},
                       {"port-type", textValue("bridge")},
                       {"autoconnect-priority", connection.back().second}}));
    // The older form alone stays: NetworkManager has nothing else to take.
    EXPECT_EQ(rewritten.settings[1].second,
              (Setting{{"method", textValue("manual")},
                       {"route-data", arrayValue("a{sv}", {route})},
                       {"mac-address-blacklist", texts({"00:11:22:33:44:55"})}}));
    EXPECT_EQ(rewritten.settings[2].second,
              (Setting{{"mac-address-denylist", texts({"00:11:22:33:44:55"})}, {"mtu", numberValue(1400)}}));
    // The added setting comes last, after those the profile had, and holds nothing but its method.
    // The pair is compared whole, so the setting's name is checked as well.
    EXPECT_EQ(rewritten.settings[3], (std::pair<std::string, Setting>{"ipv4", {{"method", textValue("auto")}}}));
}

} // namespace
