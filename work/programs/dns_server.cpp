/*
 * Checks the text of DNS server entries and takes the address out of them, without resolving or
 * contacting anything. dnsServer peels an entry from the outside in, first the scheme, then the
 * name, then the port, and hands what is left to ipv4Address. dnsServerAddress makes the same cuts
 * without checking, so it also takes text that dnsServer refuses. No state is kept between calls.
 */
#include "dns_server.h"

#include <arpa/inet.h>

#include <string>

namespace nm {

namespace {

constexpr std::string_view udpScheme = "dns+udp://";
constexpr std::string_view tlsScheme = "dns+tls://";
constexpr std::size_t longestName = 253;

bool nameOfServer(std::string_view name)
{
    return !name.empty() && name.size() <= longestName &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
        std::string_view::npos;
}

bool port(std::string_view digits)
{
    // The length is bounded before std::stoul runs, so it cannot overflow: five digits reach at
    // most 99999. Refusing a leading zero refuses port 0 as well.
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    return std::stoul(std::string(digits)) <= 65535;
}

} // namespace

bool ipv4Address(std::string_view text)
{
    in_addr parsed{};
    return !text.empty() && text.size() <= 15 && inet_pton(AF_INET, std::string(text).c_str(), &parsed) == 1;
}

std::string dottedAddress(std::uint32_t address)
{
    const in_addr network{static_cast<in_addr_t>(address)};
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &network, text, sizeof text);
}

bool dnsServer(std::string_view text)
{
    bool uri = false;
    bool named = true;
    if (text.substr(0, udpScheme.size()) == udpScheme) {
        text.remove_prefix(udpScheme.size());
        uri = true;
        named = false;
    } else if (text.substr(0, tlsScheme.size()) == tlsScheme) {
        text.remove_prefix(tlsScheme.size());
        uri = true;
    }
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        if (!named || !nameOfServer(text.substr(hash + 1))) {
            return false;
        }
        text = text.substr(0, hash);
    }
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        if (!uri || !port(text.substr(colon + 1))) {
            return false;
        }
        text = text.substr(0, colon);
    }
    return ipv4Address(text);
}

std::string_view dnsServerAddress(std::string_view entry)
{
    for (const std::string_view scheme : {udpScheme, tlsScheme}) {
        if (entry.substr(0, scheme.size()) == scheme) {
            entry.remove_prefix(scheme.size());
        }
    }
    // With none of these characters find_first_of gives npos, and the whole text is kept.
    return entry.substr(0, entry.find_first_of(":#%"));
}

} // namespace nm
