/*
 * Checks a change given as words and reads it into a ChangeWords, or into nothing at all. The
 * first word picks the mode, and the number of words has to fit it before any further one is
 * looked at. The lists among them are split by commaSeparated and checked item by item, filling
 * the change as they go. A refusal halfway leaves that change partly filled, but readChangeWords
 * then drops it whole.
 */
#include "change_words.h"

#include <string_view>

#include "dns_server.h"

namespace nm {

namespace {

constexpr std::size_t longestLabel = 15;

// A label as the kernel names an address (eth0:office), narrowed to
// characters that need no quoting anywhere they are written.
bool addressLabel(std::string_view label)
{
    return !label.empty() && label.size() <= longestLabel &&
        label.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.:-") ==
        std::string_view::npos;
}

// Reads ADDRESSES into CHANGE's addresses, labels only where LABELS allows
// them; false when one is not what it should be.
bool addressList(const std::string& addresses, bool labels, Ipv4Change& change)
{
    for (const std::string& item : commaSeparated(addresses)) {
        std::string_view entry = item;
        std::string label;
        if (const std::size_t at = entry.find('@'); at != std::string_view::npos) {
            label = entry.substr(at + 1);
            entry = entry.substr(0, at);
            if (!labels || !addressLabel(label)) {
                return false;
            }
        }
        const std::size_t slash = entry.find('/');
        if (slash == std::string_view::npos || !ipv4Address(entry.substr(0, slash))) {
            return false;
        }
        const std::string_view digits = entry.substr(slash + 1);
        // One or two digits and nothing else, so stoul below can neither throw nor take a sign or
        // trailing text. "/024" is refused here, "/0" and "/33" by the range check.
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        const auto prefix = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
        if (prefix < 1 || prefix > 32) {
            return false;
        }
        change.addresses.push_back({std::string(entry.substr(0, slash)), prefix, label});
    }
    // An empty text gives no items and so passes the loop untouched; it is refused here.
    return !change.addresses.empty();
}

bool gatewayAndDns(const std::string& gateway, const std::string& dns, Ipv4Change& change)
{
    // An empty gateway or DNS text is accepted and means none is set.
    if (!gateway.empty() && !ipv4Address(gateway)) {
        return false;
    }
    change.gateway = gateway;
    for (const std::string& server : commaSeparated(dns)) {
        if (!dnsServer(server)) {
            return false;
        }
        change.dns.push_back(server);
    }
    return true;
}

} // namespace

std::vector<std::string> commaSeparated(const std::string& text)
{
    std::vector<std::string> items;
    if (text.empty()) {
        return items;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // "a,b," gives "a", "b" and "", so a stray comma reaches the caller as an empty item;
        // addressList refuses it for want of a slash.
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

std::optional<ChangeWords> readChangeWords(const std::vector<std::string>& words)
{
    if (words.empty()) {
        return std::nullopt;
    }
    ChangeWords read;
    read.mode = words[0];
    Ipv4Change& change = read.change;
    bool wellFormed = false;
    if (read.mode == "address" && words.size() == 7) {
        change.kind = Ipv4Change::Kind::Address;
        change.replaced = words[4];
        // The list reader is shared with the static mode, hence the separate test for exactly one
        // address. Labels are turned off for this mode.
        wellFormed = addressList(words[3], false, change) && change.addresses.size() == 1 &&
            (change.replaced.empty() || ipv4Address(change.replaced)) && gatewayAndDns(words[5], words[6], change);
    } else if (read.mode == "static" && (words.size() == 6 || words.size() == 7)) {
        change.kind = Ipv4Change::Kind::Static;
        change.method = words.size() == 7 ? words[6] : "manual";
        wellFormed = addressList(words[3], true, change) && gatewayAndDns(words[4], words[5], change) &&
            (change.method == "manual" || change.method == "shared");
    } else if (read.mode == "automatic" && words.size() == 3) {
        change.kind = Ipv4Change::Kind::Automatic;
        wellFormed = true;
    } else {
        // This mode carries no settings, so the change keeps its default values.
        wellFormed = read.mode == "add-automatic" && words.size() == 2;
    }
    if (!wellFormed) {
        return std::nullopt;
    }
    // Every accepted form has at least two words, and all but add-automatic have a third, so
    // neither index can run past the end.
    read.device = words[1];
    read.uuid = read.mode == "add-automatic" ? std::string() : words[2];
    return read;
}

} // namespace nm
