// address_probe ADDRESS DEVICE
//
// Tells whether another host on DEVICE's link holds the IPv4 ADDRESS, with no
// privilege at all: one UDP datagram to the address's discard port makes the
// kernel resolve it on the link. A host holds the address when it answers
// that resolution (the neighbour entry, absent before, becomes complete) or
// when it sends back "port unreachable" for the datagram. An entry that was
// already in the neighbour table proves nothing: the host that left it may
// have gone, so only an answer to this very datagram counts for it.
//
// Exit status: 0 nobody answered within the window (or the address is
// DEVICE's own), 1 a host holds it, 2 a malformed argument or a probe that
// could not be sent. For a held address, standard output names the holder
// in a line: its hardware address where the neighbour table has it.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int exitFree = 0;
constexpr int exitTaken = 1;
constexpr int exitCannotTell = 2;

// The same window NetworkManager's own duplicate-address detection uses.
constexpr std::chrono::milliseconds probeWindow{200};
constexpr std::chrono::milliseconds pollStep{10};
constexpr unsigned short discardPort = 9;
// /proc/net/arp's flag for an entry with a link-layer address (ATF_COM).
constexpr unsigned long arpComplete = 0x2;

// Four decimal octets, one to three digits each, nothing else.
std::optional<in_addr> parseAddress(std::string_view text)
{
    unsigned octets[4] = {};
    int count = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (count == 4 || ++digits > 3) {
                return std::nullopt;
            }
            octets[count] = octets[count] * 10 + static_cast<unsigned>(c - '0');
        } else if (c == '.' && digits > 0 && count < 3) {
            ++count;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count != 3 || digits == 0) {
        return std::nullopt;
    }
    for (const unsigned octet : octets) {
        if (octet > 255) {
            return std::nullopt;
        }
    }
    in_addr address{};
    address.s_addr = htonl((octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3]);
    return address;
}

// What the kernel allows in an interface name, narrowed to characters that
// cannot be an option or a path.
bool validDeviceName(std::string_view name)
{
    if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == ".." || name.front() == '-') {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

enum class LocalUse { None, ThisDevice, OtherDevice };

LocalUse localUseOf(in_addr address, const std::string& device)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return LocalUse::None;
    }
    LocalUse use = LocalUse::None;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto* ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (ip->sin_addr.s_addr != address.s_addr) {
            continue;
        }
        if (device == entry->ifa_name) {
            use = LocalUse::ThisDevice;
            break;
        }
        use = LocalUse::OtherDevice;
    }
    freeifaddrs(list);
    return use;
}

// The link-layer address the neighbour table holds for address on device.
std::optional<std::string> neighbourAddress(const std::string& address, const std::string& device)
{
    std::ifstream table("/proc/net/arp");
    std::string header;
    std::getline(table, header);
    std::string ip, hwType, flags, hwAddress, mask, dev;
    while (table >> ip >> hwType >> flags >> hwAddress >> mask >> dev) {
        if (ip == address && dev == device) {
            if ((std::stoul(flags, nullptr, 16) & arpComplete) != 0) {
                return hwAddress;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool neighbourKnown(const std::string& address, const std::string& device)
{
    return neighbourAddress(address, device).has_value();
}

// Names the holder of a taken address, for the script's reason.
int taken(const std::string& address, const std::string& device)
{
    if (const std::optional<std::string> holder = neighbourAddress(address, device)) {
        std::printf("hardware address %s\n", holder->c_str());
    }
    return exitTaken;
}

class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) { }
    ~Socket()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A "port unreachable" for our datagram arrives as ECONNREFUSED on the
// connected socket.
bool refusedBy(const Socket& socket)
{
    char byte = 0;
    return ::recv(socket.fd(), &byte, sizeof byte, MSG_DONTWAIT) < 0 && errno == ECONNREFUSED;
}

// Says why the probe cannot tell (what failed, on which device, and the
// system's words for errno) and gives the status for it.
int cannotTell(const char* what, const std::string& device)
{
    std::fprintf(stderr, "address_probe: %s %s: %s\n", what, device.c_str(), std::strerror(errno));
    return exitCannotTell;
}

int probe(in_addr address, const std::string& device)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    // As /proc/net/arp writes it: no leading zeros.
    const std::string addressText = text;
    switch (localUseOf(address, device)) {
    case LocalUse::ThisDevice: return exitFree;
    case LocalUse::OtherDevice: std::puts("this machine, on another of its devices"); return exitTaken;
    case LocalUse::None: break;
    }
    const bool knownBefore = neighbourKnown(addressText, device);

    const Socket socket;
    if (socket.fd() < 0) {
        return cannotTell("cannot open a socket", device);
    }
    // On the device itself, whatever the routes say (it may have no address yet).
    if (::setsockopt(socket.fd(), SOL_SOCKET, SO_BINDTODEVICE, device.c_str(), static_cast<socklen_t>(device.size())) !=
        0) {
        return cannotTell("cannot send on", device);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(discardPort);
    target.sin_addr = address;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        return cannotTell("cannot reach the address on", device);
    }
    const char payload = 0;
    if (::send(socket.fd(), &payload, sizeof payload, MSG_DONTWAIT) < 0 && errno != EAGAIN) {
        return cannotTell("cannot send to the address on", device);
    }

    const auto deadline = std::chrono::steady_clock::now() + probeWindow;
    for (;;) {
        if (!knownBefore && neighbourKnown(addressText, device)) {
            return taken(addressText, device);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return exitFree;
        }
        pollfd wait{socket.fd(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(std::min(left, pollStep).count())) > 0 && refusedBy(socket)) {
            return taken(addressText, device);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: address_probe ADDRESS DEVICE\n", stderr);
        return exitCannotTell;
    }
    const std::string device = argv[2];
    const std::optional<in_addr> address = parseAddress(argv[1]);
    if (!address || !validDeviceName(device)) {
        std::fputs("address_probe: not an IPv4 address and an interface name\n", stderr);
        return exitCannotTell;
    }
    return probe(*address, device);
}
