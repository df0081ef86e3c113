/*
 * Sends batches of method calls over one sd-bus connection, and turns each outcome into an Answer
 * and a failed Answer into an Error. Bus::ask drives the exchange: send queues a call with onReply
 * as its callback, sd_bus_process runs that callback, and the callback fills the answer and lowers
 * the count of calls in flight that ask loops on. Callers then give a failed answer to failureOf,
 * which judges it by the error name and the waiting time recorded here.
 */
#include "nm_bus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace nm {

// What onReply needs to settle one call. The pointers lead into the locals of the ask that sent
// it, so a callback must not run after that ask returns.
struct Pending {
    Answer* answer;
    std::size_t* left;
    std::chrono::steady_clock::time_point sent;
};

namespace {

// sd-bus returns errors as negative errno values, while strerror takes the positive number.
std::string errorText(int negativeErrno)
{
    return std::strerror(-negativeErrno);
}

// Runs inside sd_bus_process when a call is settled, by a reply or by an error. The error's
// strings are copied because they belong to the message, which is not kept in that case.
int onReply(sd_bus_message* reply, void* userdata, sd_bus_error* /*unused*/)
{
    auto* pending = static_cast<Pending*>(userdata);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (error) {
        pending->answer->state = Answer::State::Error;
        pending->answer->errorName = error->name ? error->name : "";
        pending->answer->errorMessage = error->message ? error->message : "";
    } else {
        pending->answer->state = Answer::State::Reply;
        // sd-bus holds the message only for the callback; the extra reference keeps it alive in
        // the answer, whose Message drops it.
        pending->answer->reply.reset(sd_bus_message_ref(reply));
    }
    pending->answer->waitedMicroseconds = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - pending->sent)
            .count());
    --*pending->left;
    return 0;
}

} // namespace

Bus::Bus(sd_bus* bus, std::uint64_t timeoutMicroseconds) : bus_(bus), timeout_(timeoutMicroseconds) { }

Bus::~Bus()
{
    sd_bus_flush_close_unref(bus_);
}

std::optional<Error> Bus::connect(std::uint64_t timeoutMicroseconds, std::unique_ptr<Bus>& connected)
{
    sd_bus* bus = nullptr;
    const int opened = sd_bus_open_system(&bus);
    if (opened < 0) {
        return Error{Failure::NotRunning,
                     "Error: NetworkManager is not running: the system bus cannot be reached (" + errorText(opened) +
                         ")."};
    }
    sd_bus_set_method_call_timeout(bus, timeoutMicroseconds);
    connected.reset(new Bus(bus, timeoutMicroseconds));
    return std::nullopt;
}

// Each step runs only while the result is not negative, so the first error is the one returned.
// The message is released on both paths, as sd-bus takes its own reference to one it has queued.
// On success the caller owns the slot.
int Bus::send(const Call& call, Pending& pending, sd_bus_slot** slot)
{
    sd_bus_message* message = nullptr;
    int result = sd_bus_message_new_method_call(bus_, &message, service, call.path.c_str(), call.interface.c_str(),
                                                call.member.c_str());
    if (result >= 0) {
        // Without this the bus may start the service to deliver the call, instead of answering
        // that it is not running.
        result = sd_bus_message_set_auto_start(message, 0);
    }
    if (result >= 0 && call.interactive) {
        result = sd_bus_message_set_allow_interactive_authorization(message, 1);
    }
    if (result >= 0 && call.appendArguments) {
        result = call.appendArguments(message);
    }
    if (result >= 0) {
        result = sd_bus_call_async(bus_, slot, message, onReply, &pending,
                                   call.timeoutMicroseconds ? call.timeoutMicroseconds : timeout_);
    }
    sd_bus_message_unref(message);
    return result;
}

std::vector<Answer> Bus::ask(const std::vector<Call>& calls)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Answer> answers(calls.size());
    // These vectors get their full size before the first call is sent: pending calls hold pointers
    // to elements, which a later growth would leave dangling.
    std::vector<Pending> pending(calls.size());
    std::vector<sd_bus_slot*> slots(calls.size(), nullptr);
    std::vector<Clock::time_point> deadlines(calls.size());
    std::size_t left = 0;
    auto fail = [&](std::size_t index, std::string_view name, const std::string& message) {
        answers[index].state = Answer::State::Error;
        answers[index].errorName = name;
        answers[index].errorMessage = message;
    };
    std::size_t next = 0;
    while (next < calls.size() || left > 0) {
        // The bus refuses a connection more than a set number of calls
        // awaiting their replies (128 on Debian's system bus): more are
        // sent as answers come in.
        while (next < calls.size() && left < maximumCallsInFlight) {
            if (calls[next].path.empty()) {
                ++next;
                continue;
            }
            const Clock::time_point sent = Clock::now();
            pending[next] = Pending{&answers[next], &left, sent};
            const std::uint64_t timeout = calls[next].timeoutMicroseconds ? calls[next].timeoutMicroseconds : timeout_;
            deadlines[next] = sent + std::chrono::microseconds(timeout);
            const int result = send(calls[next], pending[next], &slots[next]);
            // A call that could not be sent is settled at once and not counted in left. Its slot
            // stays null, so the deadline scan passes over it.
            if (result < 0) {
                fail(next, failed, errorText(result));
            } else {
                ++left;
            }
            ++next;
        }
        if (left == 0) {
            continue;
        }
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed < 0) {
            break;
        }
        // Something was handled, and more may be queued: go round again without waiting, first
        // filling any place an answer has freed.
        if (processed > 0) {
            continue;
        }
        // A callee that is stopped never answers, and sd-bus was seen to
        // wait for such a call with no timeout at all (now and then, right
        // after connecting): each call's own deadline is kept here.
        const Clock::time_point now = Clock::now();
        Clock::time_point earliest = Clock::time_point::max();
        for (std::size_t index = 0; index < next; ++index) {
            if (!slots[index] || answers[index].asked()) {
                continue;
            }
            if (deadlines[index] <= now) {
                // Dropping the slot cancels the callback, so a late reply can neither overwrite
                // this answer nor lower left a second time.
                slots[index] = sd_bus_slot_unref(slots[index]);
                fail(index, timeout, "Connection timed out");
                answers[index].waitedMicroseconds = static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - pending[index].sent).count());
                --left;
            } else {
                earliest = std::min(earliest, deadlines[index]);
            }
        }
        if (left == 0) {
            continue;
        }
        // The cast drops a fraction of a microsecond, and the added one keeps the wait from ending
        // just before the deadline: 2.4 left becomes 2, then 3. Since left is not 0, earliest
        // holds a real deadline here.
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(earliest - now).count() + 1;
        if (sd_bus_wait(bus_, static_cast<std::uint64_t>(wait)) < 0) {
            break;
        }
    }
    // Calls are still unsettled here only when the loop broke off on a bus error. Those never sent
    // are marked too; answers that had already come are kept.
    for (std::size_t index = 0; index < answers.size(); ++index) {
        if (!calls[index].path.empty() && !answers[index].asked()) {
            fail(index, disconnected, errorText(-ECONNRESET));
        }
    }
    // Releasing the slots also cancels callbacks still outstanding after a break, which would
    // write into this function's locals.
    for (sd_bus_slot* slot : slots) {
        sd_bus_slot_unref(slot);
    }
    return answers;
}

Call getAll(std::string path, std::string interface)
{
    return Call{std::move(path), propertiesInterface, "GetAll",
                [interface = std::move(interface)](sd_bus_message* message) {
                    return sd_bus_message_append(message, "s", interface.c_str());
                }};
}

Call get(std::string path, std::string interface, std::string property)
{
    return Call{std::move(path), propertiesInterface, "Get",
                [interface = std::move(interface), property = std::move(property)](sd_bus_message* message) {
                    return sd_bus_message_append(message, "ss", interface.c_str(), property.c_str());
                }};
}

// A call to a path that holds no object can be answered with either of these names.
bool objectGone(const Answer& answer)
{
    return answer.failed() && (answer.errorName == unknownObject || answer.errorName == unknownMethod);
}

// The order of the tests matters: an early NoReply must be caught before the general one. The
// timeout passed in should be the one the call ran under, as it is compared with the waiting time
// and named in the message.
Error failureOf(const Answer& answer, std::string_view name, std::uint64_t timeoutMicroseconds)
{
    const std::string_view error = answer.errorName;
    if (error == serviceUnknown || error == nameHasNoOwner) {
        return Error{Failure::NotRunning, "Error: NetworkManager is not running."};
    }
    // The bus answers NoReply for a call whose callee left the bus before
    // it answered (NetworkManager ended or restarted), and sd-bus for a call
    // whose timeout passed: only the time tells them apart.
    const bool answeredEarly = answer.waitedMicroseconds < timeoutMicroseconds - timeoutMicroseconds / 10;
    // The tenth taken off allows for a timeout measured slightly short. With 5000000 the limit is
    // 4500000: a NoReply after 200000 means NetworkManager left the bus, one after 4900000 means
    // the time ran out.
    if ((error == noReply && answeredEarly) || error == disconnected) {
        return Error{Failure::NotRunning,
                     "Error: NetworkManager stopped before it answered (" + answer.errorMessage + ")."};
    }
    if (error == noReply || error == timeout || error == timedOut) {
        return Error{Failure::TimedOut,
                     "Error: NetworkManager did not answer within " + std::to_string(timeoutMicroseconds / 1000) +
                         " ms."};
    }
    if (error == unknownDevice) {
        return noSuchDevice(name);
    }
    if (error == invalidConnection) {
        return Error{Failure::NotFound, "Error: " + std::string(name) + " - no such connection profile."};
    }
    if (objectGone(answer)) {
        return Error{Failure::NotFound, "Error: '" + std::string(name) + "' is gone (" + answer.errorMessage + ")."};
    }
    return Error{Failure::Other, "Error: " + answer.errorName + ": " + answer.errorMessage};
}

} // namespace nm
