// A DNS server as a profile's dns-data names one, in each of the forms
// NetworkManager takes: an IPv4 address, optionally followed by # and the
// server's name for DNS over TLS (192.0.2.53#dns.example), or a URI:
// dns+udp://ADDRESS[:PORT], dns+tls://ADDRESS[:PORT][#NAME]. The scripts
// check the same forms (dns_server in work/exchange_values.sh);
// tests/dns_server_test.cpp holds the two to one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nm {

// Whether TEXT is a DNS server in one of the forms above: the address
// dotted-decimal, a port from 1 to 65535, a name of letters, digits, dots
// and hyphens, at most 253 long.
bool dnsServer(std::string_view text);

// The server's address in an entry of one of those forms ("192.0.2.53"
// for each of them), to tell two entries of one server; the text up to the
// port or name of anything else.
std::string_view dnsServerAddress(std::string_view entry);

// Whether TEXT is a dotted IPv4 address, four decimal octets.
bool ipv4Address(std::string_view text);

// The dotted form of an IPv4 address as NetworkManager's au lists hold one,
// in network byte order.
std::string dottedAddress(std::uint32_t address);

} // namespace nm
