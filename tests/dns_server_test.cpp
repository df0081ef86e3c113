// The DNS-server rule, held to one table on both sides: the scripts'
// dns_server (work/exchange_values.sh), which checks a server read from
// the reader or the file kept for the way back and writes it in canonical
// form, and the writer's (work/programs/dns_server.h), which takes that
// form. A row is named by what its text holds.
#include "work/programs/dns_server.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Row {
    const char* name;
    std::string text;
    // The canonical form the scripts write; empty where both refuse it.
    std::string canonical;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// What the scripts' dns_server makes of TEXT: its canonical form, or
// nothing where it refuses it.
std::optional<std::string> scriptsServer(const std::string& text)
{
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral(". \"$1\" && dns_server \"$2\" && printf '%s' \"$dns_server\""),
                 QStringLiteral("sh"), QStringLiteral(TOLVARA_SOURCE_DIR "/work/exchange_values.sh"),
                 QString::fromStdString(text)});
    if (!shell.waitForFinished(10000) || shell.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "sh did not end";
        return std::nullopt;
    }
    if (shell.exitCode() != 0) {
        return std::nullopt;
    }
    return shell.readAllStandardOutput().toStdString();
}

class DnsServerRule : public testing::TestWithParam<Row> { };

TEST_P(DnsServerRule, TheScriptsAndTheWriterTakeTheSameServers)
{
    const Row& row = GetParam();
    const std::optional<std::string> written = scriptsServer(row.text);
    if (row.canonical.empty()) {
        EXPECT_EQ(written, std::nullopt);
        EXPECT_FALSE(nm::dnsServer(row.text));
        return;
    }
    EXPECT_EQ(written, row.canonical);
    EXPECT_TRUE(nm::dnsServer(row.canonical));
    // Two entries name one server when their addresses are the same (every row's is).
    EXPECT_EQ(nm::dnsServerAddress(row.canonical), "192.0.2.53");
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DnsServerRule,
    testing::Values(
        Row{"address", "192.0.2.53", "192.0.2.53"}, Row{"address_with_leading_zeros", "192.0.2.053", "192.0.2.53"},
        Row{"address_and_name", "192.0.2.53#dns.example", "192.0.2.53#dns.example"},
        Row{"name_of_letters_digits_hyphens", "192.0.2.53#A-b.9", "192.0.2.53#A-b.9"},
        Row{"name_of_253", "192.0.2.53#" + std::string(253, 'a'), "192.0.2.53#" + std::string(253, 'a')},
        Row{"name_of_254", "192.0.2.53#" + std::string(254, 'a'), ""},
        Row{"tls_uri", "dns+tls://192.0.2.53", "dns+tls://192.0.2.53"},
        Row{"tls_uri_port_name", "dns+tls://192.0.2.053:853#dns.example", "dns+tls://192.0.2.53:853#dns.example"},
        Row{"udp_uri_port", "dns+udp://192.0.2.53:53", "dns+udp://192.0.2.53:53"},
        Row{"port_1", "dns+udp://192.0.2.53:1", "dns+udp://192.0.2.53:1"},
        Row{"port_65535", "dns+tls://192.0.2.53:65535", "dns+tls://192.0.2.53:65535"},
        Row{"port_65536", "dns+tls://192.0.2.53:65536", ""}, Row{"port_0", "dns+tls://192.0.2.53:0", ""},
        Row{"port_with_leading_zero", "dns+tls://192.0.2.53:053", ""}, Row{"empty_port", "dns+tls://192.0.2.53:#x", ""},
        Row{"port_without_scheme", "192.0.2.53:853", ""},
        Row{"udp_uri_with_name", "dns+udp://192.0.2.53#dns.example", ""}, Row{"other_scheme", "https://192.0.2.53", ""},
        Row{"empty_name", "192.0.2.53#", ""}, Row{"name_alone", "#dns.example", ""},
        Row{"name_with_blank", "192.0.2.53#a b", ""}, Row{"two_names", "192.0.2.53#a#b", ""},
        Row{"name_with_semicolon", "192.0.2.53#-x;y", ""}, Row{"octet_above_255", "192.0.2.256#x", ""},
        Row{"ipv6", "2001:db8::53", ""}, Row{"ipv6_uri", "dns+tls://[2001:db8::53]", ""},
        Row{"scheme_alone", "dns+tls://", ""}, Row{"empty", "", ""}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
