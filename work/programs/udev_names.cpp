/*
 * Looks an interface up through sd-device and turns its udev properties into a vendor and a
 * product string. hardwareNames opens the device and calls udevProperty for each name, which
 * searches up the parents, runs the device's own string through decoded and escapes the string it
 * picks with utf8SafeEscaped. Decoding has to come first, or the backslash of each \xNN would
 * itself be doubled.
 */
#include "udev_names.h"

#include "printed_text.h"

#include <cstdio>
#include <memory>
#include <systemd/sd-device.h>

namespace nm {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// udev writes the device's own strings with \xNN for each byte it would not
// keep as it is.
std::string decoded(std::string_view encoded)
{
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // Both digits must lie inside the string; a cut-off or malformed escape falls through and
        // its backslash is copied as text.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            const int high = hexDigit(encoded[i + 2]);
            const int low = hexDigit(encoded[i + 3]);
            if (high >= 0 && low >= 0) {
                // For \x2d this is 2 * 16 + 13 = 45, a '-'.
                text += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        text += encoded[i];
    }
    return text;
}

// As libnm hands udev's strings on: a backslash doubled, a control
// character or a byte outside UTF-8 as \ and three octal digits.
std::string utf8SafeEscaped(std::string_view text)
{
    std::string safe;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8Length(text, i);
        if (byte == '\\') {
            safe += "\\\\";
            ++i;
        } else if (length == 0 || byte < 0x20 || byte == 0x7f) {
            // Backslash, three digits and the NUL: a byte is at most 255, written \377.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            safe += octal;
            // One byte only, so whatever follows a broken sequence is checked afresh.
            ++i;
        } else {
            safe.append(text.substr(i, length));
            i += length;
        }
    }
    return safe;
}

struct DeviceUnref {
    void operator()(sd_device* device) const { sd_device_unref(device); }
};

// The search ends at the first level that has encodedKey, after databaseKey is tried there too; a
// database name further up is not seen.
std::string udevProperty(sd_device* device, const char* encodedKey, const char* databaseKey)
{
    std::string encoded;
    std::string database;
    bool haveEncoded = false;
    bool haveDatabase = false;
    sd_device* level = device;
    for (int step = 0; step < 3 && level && !haveEncoded; ++step) {
        const char* value = nullptr;
        if (sd_device_get_property_value(level, encodedKey, &value) >= 0 && value) {
            encoded = decoded(value);
            haveEncoded = true;
        }
        if (!haveDatabase && sd_device_get_property_value(level, databaseKey, &value) >= 0 && value) {
            database = value;
            haveDatabase = true;
        }
        sd_device* parent = nullptr;
        // The parent is borrowed from its child, so only the starting device is ever unreferenced.
        level = sd_device_get_parent(level, &parent) >= 0 ? parent : nullptr;
    }
    return utf8SafeEscaped(haveDatabase ? database : encoded);
}

} // namespace

Hardware hardwareNames(const std::string& interfaceName)
{
    sd_device* found = nullptr;
    // The tty subsystem is tried only when net has no such name.
    if (sd_device_new_from_subsystem_sysname(&found, "net", interfaceName.c_str()) < 0 &&
        sd_device_new_from_subsystem_sysname(&found, "tty", interfaceName.c_str()) < 0) {
        return {};
    }
    std::unique_ptr<sd_device, DeviceUnref> device(found);
    Hardware hardware;
    hardware.vendor = udevProperty(device.get(), "ID_VENDOR_ENC", "ID_VENDOR_FROM_DATABASE");
    hardware.product = udevProperty(device.get(), "ID_MODEL_ENC", "ID_MODEL_FROM_DATABASE");
    if (hardware.product.empty()) {
        hardware.product = udevProperty(device.get(), "ID_MODEL_ENC", "ID_PRODUCT_FROM_DATABASE");
    }
    return hardware;
}

} // namespace nm
