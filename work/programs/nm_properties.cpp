/*
 * Turns sd-bus replies into plain strings, numbers and vectors held in maps, so that callers need
 * not walk message containers. Dictionaries go through one entry loop, which passes each key to a
 * callback that reads the value by the variant's own signature; a profile's settings nest that
 * loop once more. The message's read cursor is the shared state: a dictionary reader must consume
 * exactly what it was given, as the next read starts where it stopped. Failure is only a false
 * return, and what was stored before it mostly stays in the output.
 */
#include "nm_properties.h"

#include "nm_error.h"

namespace nm {

namespace {

// A variant holding a string, an object path, a number or a boolean, as
// text (a boolean as nmcli writes it, yes or no); other types are skipped
// and leave TEXT empty. False on a malformed message.
bool readScalarVariant(sd_bus_message* message, std::string& text, std::optional<std::uint32_t>* number = nullptr)
{
    char type = 0;
    const char* contents = nullptr;
    // Peeking leaves the cursor where it is, so the whole variant can still be read or skipped
    // below. At the end of a container the type stays 0, which also fails here.
    if (sd_bus_message_peek_type(message, &type, &contents) < 0 || type != SD_BUS_TYPE_VARIANT) {
        return false;
    }
    const std::string_view signature = contents ? contents : "";
    if (signature == "s" || signature == "o") {
        const char* value = nullptr;
        if (sd_bus_message_read(message, "v", signature == "s" ? "s" : "o", &value) < 0) {
            return false;
        }
        // The pointer read belongs to the message, so the text is copied to outlive it.
        text = value;
        return true;
    }
    if (signature == "u") {
        std::uint32_t value = 0;
        if (sd_bus_message_read(message, "v", "u", &value) < 0) {
            return false;
        }
        text = std::to_string(value);
        if (number) {
            *number = value;
        }
        return true;
    }
    if (signature == "t") {
        std::uint64_t value = 0;
        if (sd_bus_message_read(message, "v", "t", &value) < 0) {
            return false;
        }
        // NUMBER stays unset for a 64-bit value, since it holds 32 bits: numberOf() gives 0 for
        // such a property and only textOf() shows it.
        text = std::to_string(value);
        return true;
    }
    if (signature == "b") {
        int value = 0;
        if (sd_bus_message_read(message, "v", "b", &value) < 0) {
            return false;
        }
        text = value ? "yes" : "no";
        if (number) {
            *number = value ? 1 : 0;
        }
        return true;
    }
    // Skipping still moves the cursor past the variant; without it the enclosing entry could not
    // be left and the rest of the dictionary would be lost.
    return sd_bus_message_skip(message, "v") >= 0;
}

// DATA points into the message and SIZE counts bytes, not elements.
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
    // The array's contents are named with braces, the entry itself without: for "sv" the array
    // holds "{sv}" and each entry is entered as "sv".
    const std::string array = std::string("{") + entry + "}";
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, array.c_str()) < 0) {
        return false;
    }
    while (true) {
        // Returns 0 once the array has no more entries, which ends the loop; an empty dictionary
        // ends it at once and succeeds.
        const int entered = sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, entry);
        if (entered < 0) {
            return false;
        }
        if (entered == 0) {
            break;
        }
        const char* key = nullptr;
        // The order is that of the wire: key, rest, end of entry. Leaving an entry that readRest
        // did not read to its end fails, so a callback must consume its value even when it has no
        // use for it.
        if (sd_bus_message_read(message, "s", &key) < 0 || !readRest(std::string(key)) ||
            sd_bus_message_exit_container(message) < 0) {
            return false;
        }
    }
    // Leaving the array puts the cursor on what follows it; appliedProfile() in nm_write.cpp reads
    // a version right after the settings and depends on this.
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
        // On a duplicate key the first value stays, unlike in readDictionary, where the last one
        // wins.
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
    while (sd_bus_message_at_end(message, false) == 0) {
        // The record is added before it is read, so a failure leaves a partly filled last record
        // behind.
        if (!readStrings(message, records.emplace_back())) {
            return false;
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// The inside of a variant of signature as (or ao: TYPE).
bool readTexts(sd_bus_message* message, std::vector<std::string>& texts, const char* type = "s")
{
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, type) < 0) {
        return false;
    }
    const char* text = nullptr;
    int r = 0;
    // TYPE serves both as the array's contents and as the format of one element. The read gives 0
    // at the end of the array and a negative number on an error, which the return below tells
    // apart.
    while ((r = sd_bus_message_read(message, type, &text)) > 0) {
        texts.emplace_back(text);
    }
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
    const bool container = signature == "au" || signature == "ay" || signature == "aa{sv}" || signature == "a{sv}" ||
        signature == "as" || signature == "ao";
    // Types that neither list knows also go this way and are skipped there, leaving VALUE empty
    // but the read successful.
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
        // The second letter of the signature is the element type: u for "au", y for "ay".
        read = readArrayOf(message, signature[1], &data, &size);
        if (read && signature == "au") {
            const auto* numbers = static_cast<const std::uint32_t*>(data);
            // SIZE is in bytes, so 12 bytes make 3 numbers.
            value.numbers.assign(numbers, numbers + size / sizeof(std::uint32_t));
        } else if (read) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            value.bytes.assign(bytes, bytes + size);
        }
    } else if (signature == "as" || signature == "ao") {
        read = readTexts(message, value.texts, signature == "as" ? "s" : "o");
    } else if (signature == "aa{sv}") {
        read = readRecords(message, value.records);
    } else {
        read = readStrings(message, value.strings);
    }
    // The variant entered above has to be left here, or the caller could not leave the dictionary
    // entry around it.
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
        // A value of a skipped type is stored too, so finding a key does not prove that its Value
        // holds anything.
        properties.insert_or_assign(std::string(prefix) + key, std::move(value));
        return true;
    });
}

} // namespace

// Adds to PROPERTIES without clearing it; a caller that reads again into the same map clears it
// first, or old keys remain.
bool readProperties(sd_bus_message* reply, Properties& properties)
{
    return readDictionary(reply, properties, "");
}

// A Get reply carries the value alone, so the caller supplies the name. PROPERTIES is untouched on
// failure.
bool readProperty(sd_bus_message* reply, const std::string& name, Properties& properties)
{
    Value value;
    if (!readValue(reply, value)) {
        return false;
    }
    properties.insert_or_assign(name, std::move(value));
    return true;
}

bool readSettings(sd_bus_message* reply, Properties& settings)
{
    // Two levels become one: "method" inside "ipv4" is stored as "ipv4.method". A setting without
    // keys leaves no trace in SETTINGS.
    return readEntries(reply, "sa{sv}",
                       [&](const std::string& setting) { return readDictionary(reply, settings, setting + "."); });
}

bool readPath(const Answer& answer, std::string& path)
{
    const char* value = nullptr;
    if (sd_bus_message_read(answer.reply.get(), "o", &value) < 0) {
        return false;
    }
    // Assigned only after a successful read, so PATH keeps its former value on failure.
    path = value;
    return true;
}

bool readPaths(const Answer& answer, std::vector<std::string>& paths)
{
    if (sd_bus_message_enter_container(answer.reply.get(), SD_BUS_TYPE_ARRAY, "o") < 0) {
        return false;
    }
    const char* path = nullptr;
    int read = 0;
    while ((read = sd_bus_message_read(answer.reply.get(), "o", &path)) > 0) {
        paths.emplace_back(path);
    }
    // Zero means the list was read to its end. On an error the paths before it have already been
    // appended to PATHS.
    return read == 0;
}

bool readPermissionAnswers(sd_bus_message* reply, std::vector<std::pair<std::string, std::string>>& permissions)
{
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{ss}") < 0) {
        return false;
    }
    // Collected apart and moved out at the end, so a failure halfway leaves the caller's list as
    // it was, and success replaces it whole.
    std::vector<std::pair<std::string, std::string>> read;
    const char* action = nullptr;
    const char* result = nullptr;
    int r = 0;
    // Reads a whole entry in one call, entering and leaving it, so no container has to be handled
    // in the loop.
    while ((r = sd_bus_message_read(reply, "{ss}", &action, &result)) > 0) {
        read.emplace_back(action, result);
    }
    if (r < 0) {
        return false;
    }
    permissions = std::move(read);
    return true;
}

const std::string& textOf(const Properties& properties, std::string_view key)
{
    // Static, so that the reference returned for a missing key stays valid. For a key that is
    // found, the reference lasts only as long as its entry in PROPERTIES.
    static const std::string none;
    const auto found = properties.find(key);
    return found == properties.end() ? none : found->second.text;
}

std::uint32_t numberOf(const Properties& properties, std::string_view key)
{
    const auto found = properties.find(key);
    // 0 stands for a missing key, a value without a number and a real 0 or false alike; a caller
    // that must tell them apart has to look at the Value itself.
    return found == properties.end() || !found->second.number ? 0 : *found->second.number;
}

} // namespace nm
