// A profile's settings as NetworkManager's GetSettings sends them, each
// value kept whole: its D-Bus type and its contents at every level, so that
// a value a change does not name goes back exactly as it came, whatever its
// type. Plain data, without the bus: bus_value.h reads it from a message
// and writes it into one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nm {

struct SettingValue {
    // The value's complete D-Bus signature: "s", "u", "as", "aa{sv}",
    // "a(ayuay)", "{sv}" for a dictionary's entry, "v" for a variant.
    std::string type;
    // s, o, g: the text.
    std::string text;
    // The integer types, booleans and doubles: the value's bits (a signed
    // value sign-extended to 64 bits, a double's IEEE bits).
    std::uint64_t bits = 0;
    // An array's elements, a struct's fields, an entry's key and value, a
    // variant's one value.
    std::vector<SettingValue> items;
};

// One setting: its keys in the order they came, each with its variant's value.
using Setting = std::vector<std::pair<std::string, SettingValue>>;
// A profile: its settings in the order they came.
using Settings = std::vector<std::pair<std::string, Setting>>;

// Values built by hand, as the rewrite writes them and its tests build profiles.
SettingValue textValue(std::string_view text);
SettingValue numberValue(std::uint32_t number);
SettingValue booleanValue(bool value);
// An array of TYPE's elements ("s", "a{sv}").
SettingValue arrayValue(std::string_view elementType, std::vector<SettingValue> items);
// An a{sv}, its entries in the order given.
SettingValue recordValue(std::vector<std::pair<std::string, SettingValue>> entries);

// The value of KEY in SETTING or in the a{sv} RECORD; null when it has none.
const SettingValue* valueOf(const Setting& setting, std::string_view key);
const SettingValue* memberOf(const SettingValue& record, std::string_view key);
// The setting named NAME; null when the profile has none.
const Setting* settingOf(const Settings& settings, std::string_view name);

} // namespace nm
