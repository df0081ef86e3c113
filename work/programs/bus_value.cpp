/*
 * Turns the nested dictionary of a profile's settings into a tree of SettingValue and back,
 * keeping each value's D-Bus signature beside it so that it can be written with the type it had.
 * readSettingValues walks the setting and key levels itself and hands each variant to readValue,
 * which calls itself for whatever containers it meets. appendSettingValues mirrors that walk
 * through appendValue. Both pass one result, r, through every step: once it is negative the
 * remaining sd-bus calls are skipped and that first error is what the caller gets.
 */
#include "bus_value.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace nm {

namespace {

bool basicType(char type)
{
    // strchr also finds the terminating null of its list, so a type of '\0' would count as basic
    // without the second test.
    return std::strchr("ybnqiuxtdsogh", type) != nullptr && type != '\0';
}

// Returns sd-bus's own result: above 0 when a value was read, 0 when there was none, negative on
// failure. Text goes to value.text, everything else to value.bits as 64 bits, and appendBasic must
// undo exactly what is done here.
int readBasic(sd_bus_message* message, char type, SettingValue& value)
{
    value.type = std::string(1, type);
    if (type == 's' || type == 'o' || type == 'g') {
        const char* text = nullptr;
        const int r = sd_bus_message_read_basic(message, type, &text);
        // The pointer sd-bus gives belongs to the message, so the text is copied and outlives it.
        if (r > 0) {
            value.text = text;
        }
        return r;
    }
    // Each type into storage of its own size, as sd-bus writes it.
    union {
        std::uint8_t byte;
        int boolean;
        std::int16_t int16;
        std::uint16_t uint16;
        std::int32_t int32;
        std::uint32_t uint32;
        std::int64_t int64;
        std::uint64_t uint64;
        double real;
    } storage{};
    const int r = sd_bus_message_read_basic(message, type, &storage);
    if (r <= 0) {
        return r;
    }
    switch (type) {
    case 'y': value.bits = storage.byte; break;
    case 'b': value.bits = storage.boolean ? 1 : 0; break;
    // Widened through int64 to keep the sign: -2 is stored as 0xFFFFFFFFFFFFFFFE, and
    // appendBasic's cast to 16 bits gives -2 again.
    case 'n': value.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(storage.int16)); break;
    case 'q': value.bits = storage.uint16; break;
    case 'i':
    // For h the number is a file descriptor the message still owns, so it is usable only while
    // that message lives.
    case 'h': value.bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(storage.int32)); break;
    case 'u': value.bits = storage.uint32; break;
    case 'x': value.bits = static_cast<std::uint64_t>(storage.int64); break;
    // The bit pattern is copied, since a conversion to an integer would turn 1.5 into 1.
    case 'd': std::memcpy(&value.bits, &storage.real, sizeof storage.real); break;
    default: value.bits = storage.uint64; break;
    }
    return r;
}

int appendBasic(sd_bus_message* message, const SettingValue& value)
{
    // Needs a type of one basic letter, which appendValue checks before it calls.
    const char type = value.type[0];
    if (type == 's' || type == 'o' || type == 'g') {
        return sd_bus_message_append_basic(message, type, value.text.c_str());
    }
    union {
        std::uint8_t byte;
        int boolean;
        std::int16_t int16;
        std::uint16_t uint16;
        std::int32_t int32;
        std::uint32_t uint32;
        std::uint64_t uint64;
        double real;
    } storage{};
    switch (type) {
    case 'y': storage.byte = static_cast<std::uint8_t>(value.bits); break;
    case 'b': storage.boolean = value.bits != 0; break;
    case 'n': storage.int16 = static_cast<std::int16_t>(value.bits); break;
    case 'q': storage.uint16 = static_cast<std::uint16_t>(value.bits); break;
    case 'i':
    case 'h': storage.int32 = static_cast<std::int32_t>(value.bits); break;
    case 'u': storage.uint32 = static_cast<std::uint32_t>(value.bits); break;
    case 'd': std::memcpy(&storage.real, &value.bits, sizeof storage.real); break;
    // Takes x as well as t: both are eight bytes, and a signed value's bits are already as they
    // should be written.
    default: storage.uint64 = value.bits; break;
    }
    return sd_bus_message_append_basic(message, type, &storage);
}

// The container's letter for sd-bus and the signature of what it holds.
struct Container {
    char letter;
    std::string contents;
};

// Undoes the type readValue builds: "a{sv}" gives 'a' and "{sv}", "(iu)" gives 'r' and "iu",
// "{sv}" gives 'e' and "sv". A variant's own type says nothing of its contents, so that signature
// comes from the item it holds.
Container containerOf(const SettingValue& value)
{
    const std::string& type = value.type;
    switch (type[0]) {
    case 'a': return {'a', type.substr(1)};
    case '(': return {'r', type.substr(1, type.size() - 2)};
    case '{': return {'e', type.substr(1, type.size() - 2)};
    default: return {'v', value.items.empty() ? std::string() : value.items.front().type};
    }
}

// Reads the next complete value at MESSAGE's read position into VALUE.
int readValue(sd_bus_message* message, SettingValue& value)
{
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(message, &type, &contents);
    if (r <= 0) {
        // Nothing left to read is an error here, because callers ask only where a value has to
        // follow.
        return r < 0 ? r : -EBADMSG;
    }
    if (basicType(type)) {
        r = readBasic(message, type, value);
        return r > 0 ? 0 : (r < 0 ? r : -EBADMSG);
    }
    const std::string inner = contents ? contents : "";
    switch (type) {
    // The type comes from the signature and not from the items, so an empty array of strings is
    // still "as" and can be written back.
    case 'a': value.type = "a" + inner; break;
    case 'r': value.type = "(" + inner + ")"; break;
    case 'e': value.type = "{" + inner + "}"; break;
    case 'v': value.type = "v"; break;
    default: return -EBADMSG;
    }
    r = sd_bus_message_enter_container(message, type, contents);
    // at_end gives 0 while the current container holds more and a positive number at its end,
    // which stops the loop. The new item's reference stays good during the recursion, which grows
    // only that item's own list.
    while (r >= 0 && (r = sd_bus_message_at_end(message, false)) == 0) {
        r = readValue(message, value.items.emplace_back());
    }
    // A container's success is sd-bus's result for leaving it, a basic value's is 0, so callers
    // test only for a negative one.
    return r < 0 ? r : sd_bus_message_exit_container(message);
}

int appendValue(sd_bus_message* message, const SettingValue& value)
{
    // The length alone would not do: "v" is one letter too, but has to be opened as a container.
    if (value.type.size() == 1 && basicType(value.type[0])) {
        return appendBasic(message, value);
    }
    const Container container = containerOf(value);
    int r = sd_bus_message_open_container(message, container.letter, container.contents.c_str());
    for (const SettingValue& item : value.items) {
        r = r < 0 ? r : appendValue(message, item);
    }
    return r < 0 ? r : sd_bus_message_close_container(message);
}

} // namespace

int readSettingValues(sd_bus_message* message, Settings& settings)
{
    int r = sd_bus_message_enter_container(message, 'a', "{sa{sv}}");
    // Entering gives 0 once the array has no further entry, which ends the loop without an error.
    while (r >= 0 && (r = sd_bus_message_enter_container(message, 'e', "sa{sv}")) > 0) {
        const char* name = nullptr;
        r = sd_bus_message_read_basic(message, 's', &name);
        // Entries are appended in the order of the message, with no merging of equal names.
        // SETTINGS is not cleared first, and a failure leaves in it what was read so far.
        Setting& keys = settings.emplace_back(name && r > 0 ? name : "", Setting()).second;
        r = r < 0 ? r : sd_bus_message_enter_container(message, 'a', "{sv}");
        while (r >= 0 && (r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
            const char* key = nullptr;
            r = sd_bus_message_read_basic(message, 's', &key);
            SettingValue variant;
            r = r < 0 ? r : readValue(message, variant);
            if (r >= 0 && variant.items.size() == 1) {
                // Only the variant's content is kept. A key holding the uint32 1500 is read as
                // type "v" with one item, and what is stored is that item, type "u" and bits 1500;
                // appendSettingValues puts the variant back around it.
                keys.emplace_back(key ? key : "", std::move(variant.items.front()));
            } else if (r >= 0) {
                r = -EBADMSG;
            }
            r = r < 0 ? r : sd_bus_message_exit_container(message);
        }
        // First the array of keys is left, then the setting's entry; sd-bus refuses to leave a
        // container that still has something unread.
        r = r < 0 ? r : sd_bus_message_exit_container(message);
        r = r < 0 ? r : sd_bus_message_exit_container(message);
    }
    return r < 0 ? r : sd_bus_message_exit_container(message);
}

// Containers are closed in the reverse of the order they were opened. A failure can leave some
// open in MESSAGE, which is then not fit to send.
int appendSettingValues(sd_bus_message* message, const Settings& settings)
{
    int r = sd_bus_message_open_container(message, 'a', "{sa{sv}}");
    for (const auto& [name, keys] : settings) {
        r = r < 0 ? r : sd_bus_message_open_container(message, 'e', "sa{sv}");
        r = r < 0 ? r : sd_bus_message_append_basic(message, 's', name.c_str());
        r = r < 0 ? r : sd_bus_message_open_container(message, 'a', "{sv}");
        for (const auto& [key, value] : keys) {
            r = r < 0 ? r : sd_bus_message_open_container(message, 'e', "sv");
            r = r < 0 ? r : sd_bus_message_append_basic(message, 's', key.c_str());
            // The variant is opened with the stored value's full type, since sd-bus checks what is
            // appended against that signature.
            r = r < 0 ? r : sd_bus_message_open_container(message, 'v', value.type.c_str());
            r = r < 0 ? r : appendValue(message, value);
            r = r < 0 ? r : sd_bus_message_close_container(message);
            r = r < 0 ? r : sd_bus_message_close_container(message);
        }
        r = r < 0 ? r : sd_bus_message_close_container(message);
        r = r < 0 ? r : sd_bus_message_close_container(message);
    }
    return r < 0 ? r : sd_bus_message_close_container(message);
}

} // namespace nm
