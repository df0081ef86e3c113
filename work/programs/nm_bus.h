// NetworkManager's D-Bus interface as the reader and the writer ask it: one
// connection to the system bus, and calls sent together and answered
// together (a batch costs one round trip however many calls it holds), each
// within its bound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <systemd/sd-bus.h>

#include "nm_error.h"
#include "nm_names.h"

namespace nm {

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

// A call sent and waiting for its answer (nm_bus.cpp).
struct Pending;

class Bus {
public:
    // Connects to the system bus as BUS; every call then waits at most
    // timeoutMicroseconds for its answer.
    static std::optional<Error> connect(std::uint64_t timeoutMicroseconds, std::unique_ptr<Bus>& bus);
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

// The failure an error answer stands for, in nmcli's words where nmcli has
// them; NAME is what the call looked for, for the message (a device's name,
// a profile's UUID).
Error failureOf(const Answer& answer, std::string_view name, std::uint64_t timeoutMicroseconds);

} // namespace nm
