/*
 * Sends batches of method calls over the system bus and turns the replies or failures into plain
 * C++ values. Bus::connect opens the bus; Bus::ask sends the calls without waiting for one another
 * and drives the bus until each has a reply, an error or a passed deadline. onReply, run from
 * sd_bus_process, files a result in the Answer its Pending points to and lowers the shared count
 * of outstanding calls. A reply is then decoded by readProperties, readProperty or readSettings,
 * which move the message's read position as they go; a failed answer goes to failureOf for its
 * status and text.
 */
#include "nm_bus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace nm {

// What onReply needs for one call. The pointers lead into ask's own locals, so a Pending must not
// outlive that call of ask, nor may the vectors it points into be resized meanwhile.
struct Pending {
    Answer* answer;
    std::size_t* left;
    std::chrono::steady_clock::time_point sent;
};

namespace {

// sd-bus returns errors as negative errno values, so the sign is turned back before the lookup.
std::string errorText(int negativeErrno)
{
    return std::strerror(-negativeErrno);
}

// A variant holding a string, an object path or a number, as text; other
// types are skipped and leave TEXT empty. False on a malformed message.
bool readScalarVariant(sd_bus_message* message, std::string& text, std::optional<std::uint32_t>* number = nullptr)
{
    char type = 0;
    const char* contents = nullptr;
    // For a variant, peeking yields the signature of what it holds without moving the read
    // position, so the read below can still start at the variant itself.
    if (sd_bus_message_peek_type(message, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT) {
        return false;
    }
    const std::string_view signature = contents ? contents : "";
    if (signature == "s" || signature == "o") {
        const char* value = nullptr;
        if (sd_bus_message_read(message, "v", signature == "s" ? "s" : "o", &value) < 0) {
            return false;
        }
        // The string read belongs to the message; the assignment copies it, so the text stays
        // valid after the message is released.
        text = value;
        return true;
    }
    if (signature == "u") {
        std::uint32_t value = 0;
        if (sd_bus_message_read(message, "v", "u", &value) < 0) {
            return false;
        }
        // A number is kept as text, and also as a number where the caller asked for one.
        text = std::to_string(value);
        if (number) {
            *number = value;
        }
        return true;
    }
    // Skipping moves past the variant, which lets the caller go on to the next entry; this counts
    // as success.
    return sd_bus_message_skip(message, "v") >= 0;
}

bool readArrayOf(sd_bus_message* message, char elementType, const void** data, std::size_t* size)
{
    return sd_bus_message_read_array(message, elementType, data, size) >= 0;
}

// An array of dictionary entries whose signature is ENTRY ("sv",
// "sa{sv}"): for each, reads its key and hands it to readRest, which reads
// the rest of the entry. False on a malformed message.
template <typename ReadRest>
bool readEntries(sd_bus_message* message, const char* entry, ReadRest&& readRest)
{
    // sd-bus takes the array's element type with braces but the entry's contents without them: for
    // "sv" the array is entered as "{sv}" and each entry as "sv".
    const std::string array = std::string("{") + entry + "}";
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, array.c_str()) < 0) {
        return false;
    }
    while (true) {
        const int entered = sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, entry);
        if (entered < 0) {
            return false;
        }
        // Zero means the array has no further entry; an empty array ends here on the first turn.
        if (entered == 0) {
            break;
        }
        const char* key = nullptr;
        // readRest must consume the whole rest of the entry, because sd-bus refuses to leave a
        // container that still has unread contents.
        if (sd_bus_message_read(message, "s", &key) < 0 || !readRest(std::string(key)) ||
            sd_bus_message_exit_container(message) < 0) {
            return false;
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// An a{sv} whose values are strings or numbers, as text.
bool readStrings(sd_bus_message* message, Strings& strings)
{
    return readEntries(message, "sv", [&](std::string key) {
        std::string text;
        if (!readScalarVariant(message, text)) {
            return false;
        }
        strings.emplace(std::move(key), std::move(text));
        return true;
    });
}

// The inside of a variant of signature aa{sv}: records of scalar members.
bool readRecords(sd_bus_message* message, Fields& records)
{
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "a{sv}") < 0) {
        return false;
    }
    // Zero means the current array has more to read. A negative result also ends the loop, and
    // leaving the array then decides whether the read succeeded.
    while (sd_bus_message_at_end(message, false) == 0) {
        if (!readStrings(message, records.emplace_back())) {
            return false;
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// The inside of a variant of signature as.
bool readTexts(sd_bus_message* message, std::vector<std::string>& texts)
{
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "s") < 0) {
        return false;
    }
    const char* text = nullptr;
    int r = 0;
    while ((r = sd_bus_message_read(message, "s", &text)) > 0) {
        texts.emplace_back(text);
    }
    // The loop ends both at the array's end (0) and on an error (negative); only the first may
    // count as success.
    return r >= 0 && sd_bus_message_exit_container(message) >= 0;
}

// One property's variant, by its signature, into VALUE.
bool readValue(sd_bus_message* message, Value& value)
{
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT) {
        return false;
    }
    const std::string_view signature = contents ? contents : "";
    const bool container =
        signature == "au" || signature == "ay" || signature == "aa{sv}" || signature == "a{sv}" || signature == "as";
    // Signatures outside the list go to the scalar reader, which skips the types it does not know,
    // so an unfamiliar property does not spoil the whole reply.
    if (!container) {
        return readScalarVariant(message, value.text, &value.number);
    }
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0) {
        return false;
    }
    bool read = false;
    if (signature == "au" || signature == "ay") {
        const void* data = nullptr;
        std::size_t size = 0;
        // The second character of the signature is the element type: 'u' for "au", 'y' for "ay".
        read = readArrayOf(message, signature[1], &data, &size);
        if (read && signature == "au") {
            const auto* numbers = static_cast<const std::uint32_t*>(data);
            // The size is in bytes, so 12 bytes make three numbers. The data lies inside the
            // message and is copied out here.
            value.numbers.assign(numbers, numbers + size / sizeof(std::uint32_t));
        } else if (read) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            value.bytes.assign(bytes, bytes + size);
        }
    } else if (signature == "as") {
        read = readTexts(message, value.texts);
    } else if (signature == "aa{sv}") {
        read = readRecords(message, value.records);
    } else {
        read = readStrings(message, value.strings);
    }
    return read && sd_bus_message_exit_container(message) >= 0;
}

// An a{sv} into PROPERTIES, each key after PREFIX.
bool readDictionary(sd_bus_message* message, Properties& properties, std::string_view prefix)
{
    return readEntries(message, "sv", [&](const std::string& key) {
        Value value;
        if (!readValue(message, value)) {
            return false;
        }
        // A key that is already present gets the new value. With the prefix "ipv4." the key
        // "method" is stored as "ipv4.method".
        properties.insert_or_assign(std::string(prefix) + key, std::move(value));
        return true;
    });
}

// Runs inside sd_bus_process, once the reply or an error for the call has come in. Lowering the
// count is what lets ask send further calls and finish.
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
        // sd-bus only lends the message to the callback; the extra reference keeps it alive for as
        // long as the answer holds it.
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

// The connection belongs to this object: messages still queued are written out before it is closed
// and released.
Bus::~Bus()
{
    sd_bus_flush_close_unref(bus_);
}

// Gives either a connected Bus or the error to report. A system bus that cannot be opened is
// reported as NetworkManager not running, since it cannot be reached either way.
std::variant<std::unique_ptr<Bus>, ReadError> Bus::connect(std::uint64_t timeoutMicroseconds)
{
    sd_bus* bus = nullptr;
    const int opened = sd_bus_open_system(&bus);
    if (opened < 0) {
        return ReadError{Failure::NotRunning,
                         "Error: NetworkManager is not running: the system bus cannot be reached (" +
                             errorText(opened) + ")."};
    }
    sd_bus_set_method_call_timeout(bus, timeoutMicroseconds);
    return std::unique_ptr<Bus>(new Bus(bus, timeoutMicroseconds));
}

// Builds one call and queues it. Each step runs only if the one before succeeded, so the result is
// the first error met, and PENDING must stay in place until the slot is released.
int Bus::send(const Call& call, Pending& pending, sd_bus_slot** slot)
{
    sd_bus_message* message = nullptr;
    int result = sd_bus_message_new_method_call(bus_, &message, service, call.path.c_str(), call.interface.c_str(),
                                                call.member.c_str());
    if (result >= 0) {
        // The bus must not start an absent service for the sake of a question: the call then fails
        // with an error that failureOf reports as not running.
        result = sd_bus_message_set_auto_start(message, 0);
    }
    if (result >= 0 && call.interactive) {
        result = sd_bus_message_set_allow_interactive_authorization(message, 1);
    }
    if (result >= 0 && call.appendArguments) {
        result = call.appendArguments(message);
    }
    if (result >= 0) {
        // A call's own timeout of zero means the one the Bus was made with.
        result = sd_bus_call_async(bus_, slot, message, onReply, &pending,
                                   call.timeoutMicroseconds ? call.timeoutMicroseconds : timeout_);
    }
    // The bus holds its own reference to a queued message, so this one is dropped on success and
    // failure alike.
    sd_bus_message_unref(message);
    return result;
}

// Returns one answer per call, at the same index, whatever order the replies come in. A failing
// call gets an error in its own answer and does not stop the others.
std::vector<Answer> Bus::ask(const std::vector<Call>& calls)
{
    using Clock = std::chrono::steady_clock;
    std::vector<Answer> answers(calls.size());
    // Sized in full before the first send: growing later would move the elements that onReply's
    // pointers lead to.
    std::vector<Pending> pending(calls.size());
    std::vector<sd_bus_slot*> slots(calls.size(), nullptr);
    std::vector<Clock::time_point> deadlines(calls.size());
    std::size_t left = 0;
    auto fail = [&](std::size_t index, const char* name, const std::string& message) {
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
            // A call with an empty path is a placeholder: it is not sent or counted, and its
            // answer stays unasked.
            if (calls[next].path.empty()) {
                ++next;
                continue;
            }
            const Clock::time_point sent = Clock::now();
            pending[next] = Pending{&answers[next], &left, sent};
            const std::uint64_t timeout = calls[next].timeoutMicroseconds ? calls[next].timeoutMicroseconds : timeout_;
            deadlines[next] = sent + std::chrono::microseconds(timeout);
            const int result = send(calls[next], pending[next], &slots[next]);
            if (result < 0) {
                // A call that could not be queued gets no onReply, so it is answered here and not
                // added to the count.
                fail(next, "org.freedesktop.DBus.Error.Failed", errorText(result));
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
        // Something was handled, perhaps a reply: look again before sleeping, and refill the free
        // places first.
        if (processed > 0) {
            continue;
        }
        // A callee that is stopped never answers, and sd-bus was seen to
        // wait for such a call with no timeout at all (now and then, right
        // after connecting): each call's own deadline is kept here.
        const Clock::time_point now = Clock::now();
        Clock::time_point earliest = Clock::time_point::max();
        for (std::size_t index = 0; index < next; ++index) {
            // Passes over placeholders, calls that could not be sent, calls that timed out earlier
            // and calls already answered.
            if (!slots[index] || answers[index].asked()) {
                continue;
            }
            if (deadlines[index] <= now) {
                // The slot goes first, so that a late reply cannot reach onReply and lower the
                // count a second time.
                slots[index] = sd_bus_slot_unref(slots[index]);
                fail(index, "org.freedesktop.DBus.Error.Timeout", "Connection timed out");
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
        // The cast drops fractions, so one microsecond is added: 1.5 left becomes 1, then 2.
        // Without it the wait could end just short of the deadline and the loop would spin. Since
        // calls are still outstanding, earliest has been set to a real deadline.
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(earliest - now).count() + 1;
        if (sd_bus_wait(bus_, static_cast<std::uint64_t>(wait)) < 0) {
            break;
        }
    }
    // Reached with calls open only when the bus itself failed: those still waiting and those not
    // yet sent are both marked as disconnected.
    for (std::size_t index = 0; index < answers.size(); ++index) {
        if (!calls[index].path.empty() && !answers[index].asked()) {
            fail(index, disconnectedError, errorText(-ECONNRESET));
        }
    }
    for (sd_bus_slot* slot : slots) {
        // Slots must be gone before the pending entries are destroyed on return, or a later reply
        // would write through dangling pointers.
        sd_bus_slot_unref(slot);
    }
    return answers;
}

Call getAll(std::string path, std::string interface)
{
    // The interface name moves into the closure, because the arguments are appended only when send
    // builds the message, after this function has returned.
    return Call{std::move(path), "org.freedesktop.DBus.Properties", "GetAll",
                [interface = std::move(interface)](sd_bus_message* message) {
                    return sd_bus_message_append(message, "s", interface.c_str());
                }};
}

Call get(std::string path, std::string interface, std::string property)
{
    return Call{std::move(path), "org.freedesktop.DBus.Properties", "Get",
                [interface = std::move(interface), property = std::move(property)](sd_bus_message* message) {
                    return sd_bus_message_append(message, "ss", interface.c_str(), property.c_str());
                }};
}

// An object that has been removed may be reported under either name, so both count as gone.
bool objectGone(const Answer& answer)
{
    return answer.failed() &&
        (answer.errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
         answer.errorName == "org.freedesktop.DBus.Error.UnknownMethod");
}

// Sorts an error by its name, the specific cases before the catch-all. The timeout passed in
// should be the one the call was sent with, as the NoReply test and the text both rest on it.
ReadError failureOf(const Answer& answer, std::string_view name, std::uint64_t timeoutMicroseconds)
{
    const std::string_view error = answer.errorName;
    if (error == "org.freedesktop.DBus.Error.ServiceUnknown" || error == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        return ReadError{Failure::NotRunning, "Error: NetworkManager is not running."};
    }
    // The bus answers NoReply for a call whose callee left the bus before
    // it answered (NetworkManager ended or restarted), and sd-bus for a call
    // whose timeout passed: only the time tells them apart.
    const bool answeredEarly = answer.waitedMicroseconds < timeoutMicroseconds - timeoutMicroseconds / 10;
    // Early means before nine tenths of the timeout: with 5000000 the line is 4500000, so NoReply
    // after 200000 means the service stopped, and after 4900000 it falls through to the timeout
    // below.
    if ((error == "org.freedesktop.DBus.Error.NoReply" && answeredEarly) || error == disconnectedError) {
        return ReadError{Failure::NotRunning,
                         "Error: NetworkManager stopped before it answered (" + answer.errorMessage + ")."};
    }
    if (error == "org.freedesktop.DBus.Error.NoReply" || error == "org.freedesktop.DBus.Error.Timeout" ||
        error == "org.freedesktop.DBus.Error.TimedOut") {
        return ReadError{Failure::TimedOut,
                         "Error: NetworkManager did not answer within " + std::to_string(timeoutMicroseconds / 1000) +
                             " ms."};
    }
    if (error == "org.freedesktop.NetworkManager.UnknownDevice") {
        return ReadError{Failure::NotFound, "Error: Device '" + std::string(name) + "' not found."};
    }
    if (error == "org.freedesktop.NetworkManager.Settings.InvalidConnection" || objectGone(answer)) {
        return ReadError{Failure::NotFound,
                         "Error: '" + std::string(name) + "' is gone (" + answer.errorMessage + ")."};
    }
    return ReadError{Failure::Other, "Error: " + answer.errorName + ": " + answer.errorMessage};
}

bool readProperties(sd_bus_message* reply, Properties& properties)
{
    return readDictionary(reply, properties, "");
}

// A reply to Get carries the value alone, so the caller supplies the name to file it under.
bool readProperty(sd_bus_message* reply, const std::string& name, Properties& properties)
{
    Value value;
    if (!readValue(reply, value)) {
        return false;
    }
    properties.insert_or_assign(name, std::move(value));
    return true;
}

// Flattens the two levels of a connection's settings into one: the member "method" of the setting
// "ipv4" becomes "ipv4.method". On a malformed message, entries read before the fault stay in
// SETTINGS.
bool readSettings(sd_bus_message* reply, Properties& settings)
{
    return readEntries(reply, "sa{sv}",
                       [&](const std::string& setting) { return readDictionary(reply, settings, setting + "."); });
}

} // namespace nm
