// NetworkManager's D-Bus interface as the reader asks it: one connection to
// the system bus, calls sent together and answered together (a batch costs
// one round trip however many calls it holds), and the answers' property
// dictionaries read into plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <systemd/sd-bus.h>

#include "exit_status.h"

namespace nm {

inline constexpr const char* service = "org.freedesktop.NetworkManager";
inline constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";

// A failed read: its status (Failure, exit_status.h) and the line said on
// standard error.
struct ReadError {
    Failure failure;
    std::string message;
};

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// One method call of a batch: where it goes, and how its arguments are added.
// A call with no path is not made (an object the device does not have): its
// answer stays not asked. A change sets how long it may wait (0: the bus's
// timeout) and lets polkit ask the person (the desktop's agent) before it
// is answered.
struct Call {
    std::string path;
    std::string interface;
    std::string member;
    std::function<int(sd_bus_message*)> appendArguments;
    std::uint64_t timeoutMicroseconds = 0;
    bool interactive = false;
};

// The answer to one call: not asked (a call that was not made), a reply, or
// the D-Bus error it met; and how long it took to come (an error that comes
// before the call's timeout did not come from the timeout).
struct Answer {
    enum class State { NotAsked, Reply, Error };
    State state = State::NotAsked;
    Message reply;
    std::string errorName;
    std::string errorMessage;
    std::uint64_t waitedMicroseconds = 0;
    bool asked() const { return state != State::NotAsked; }
    bool failed() const { return state == State::Error; }
};

// The error an answer holds when the connection to the bus was lost with
// the call unanswered.
inline constexpr const char* disconnectedError = "org.freedesktop.DBus.Error.Disconnected";

// A call sent and waiting for its answer (nm_bus.cpp).
struct Pending;

class Bus {
public:
    // Connects to the system bus; every call then waits at most
    // timeoutMicroseconds for its answer.
    static std::variant<std::unique_ptr<Bus>, ReadError> connect(std::uint64_t timeoutMicroseconds);
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Sends every call, then waits until each has its answer (or its
    // timeout), in the order given. NetworkManager is never started by a
    // call: one that is not running is an answer.
    std::vector<Answer> ask(const std::vector<Call>& calls);

    std::uint64_t timeoutMicroseconds() const { return timeout_; }

private:
    // Calls sent and not yet answered, at most.
    static constexpr std::size_t maximumCallsInFlight = 64;

    Bus(sd_bus* bus, std::uint64_t timeoutMicroseconds);
    int send(const Call& call, Pending& pending, sd_bus_slot** slot);
    sd_bus* bus_;
    std::uint64_t timeout_;
};

// Property calls on NetworkManager's objects.
Call getAll(std::string path, std::string interface);
Call get(std::string path, std::string interface, std::string property);

// Whether an error answer says the object asked is gone (it was removed
// or replaced since its path was read).
bool objectGone(const Answer& answer);

// The failure an error answer stands for; NAME is what the call looked
// for, for the message (a device's name, a profile's UUID).
ReadError failureOf(const Answer& answer, std::string_view name, std::uint64_t timeoutMicroseconds);

// A value of a property dictionary as the reader uses it.
using Strings = std::map<std::string, std::string, std::less<>>;
using Fields = std::vector<Strings>;
struct Value {
    std::string text; // s, o
    std::optional<std::uint32_t> number; // u
    std::vector<std::uint32_t> numbers; // au
    Fields records; // aa{sv} of s and u members, u written in decimal
    std::vector<std::uint8_t> bytes; // ay
    std::vector<std::string> texts; // as
    Strings strings; // a{sv} of strings
};
using Properties = std::map<std::string, Value, std::less<>>;

// Reads the a{sv} of a GetAll reply, or the v of a Get reply as the
// property NAME; values of other types are skipped. False when the reply
// is not what it should be.
bool readProperties(sd_bus_message* reply, Properties& properties);
bool readProperty(sd_bus_message* reply, const std::string& name, Properties& properties);

// Reads the a{sa{sv}} of a profile's GetSettings reply as "setting.key".
bool readSettings(sd_bus_message* reply, Properties& settings);

} // namespace nm
