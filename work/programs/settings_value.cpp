/*
 * Builds setting values as trees of typed nodes and finds entries in them by name. The record
 * builder and the record lookup rely on the same nesting, so the two must change together. Lookups
 * return the first match as a pointer into the caller's data, valid only while that data stays in
 * place.
 */
#include "settings_value.h"

namespace nm {

SettingValue textValue(std::string_view text)
{
    SettingValue value;
    value.type = "s";
    value.text = text;
    return value;
}

SettingValue numberValue(std::uint32_t number)
{
    SettingValue value;
    value.type = "u";
    value.bits = number;
    return value;
}

SettingValue booleanValue(bool flag)
{
    SettingValue value;
    value.type = "b";
    value.bits = flag ? 1 : 0;
    return value;
}

// The element type is passed in because an empty list could not supply it: "a{sv}" with no items
// still gives "aa{sv}".
SettingValue arrayValue(std::string_view elementType, std::vector<SettingValue> items)
{
    SettingValue value;
    value.type = "a" + std::string(elementType);
    value.items = std::move(items);
    return value;
}

SettingValue recordValue(std::vector<std::pair<std::string, SettingValue>> entries)
{
    SettingValue record;
    record.type = "a{sv}";
    for (auto& [key, member] : entries) {
        // The member sits one level down, inside a variant: key "x" with number 5 becomes {sv}
        // holding s "x" and v, which holds u 5.
        SettingValue variant;
        variant.type = "v";
        variant.items.push_back(std::move(member));
        SettingValue entry;
        entry.type = "{sv}";
        entry.items.push_back(textValue(key));
        entry.items.push_back(std::move(variant));
        record.items.push_back(std::move(entry));
    }
    return record;
}

const SettingValue* valueOf(const Setting& setting, std::string_view key)
{
    for (const auto& [name, value] : setting) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

const SettingValue* memberOf(const SettingValue& record, std::string_view key)
{
    for (const SettingValue& entry : record.items) {
        // Sizes are tested before indexing, so an entry of another shape is skipped.
        if (entry.items.size() == 2 && entry.items[0].text == key && entry.items[1].items.size() == 1) {
            return &entry.items[1].items[0];
        }
    }
    return nullptr;
}

const Setting* settingOf(const Settings& settings, std::string_view name)
{
    for (const auto& [setting, keys] : settings) {
        if (setting == name) {
            return &keys;
        }
    }
    return nullptr;
}

} // namespace nm
