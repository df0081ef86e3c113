#include "seconds.h"

#include <algorithm>
#include <cstddef>

namespace {

// A day: anything longer is a mistake rather than a bound.
constexpr unsigned long maximumMilliseconds = 86400UL * 1000;
constexpr std::size_t maximumWholeDigits = 5;
constexpr std::size_t maximumDecimals = 3;

} // namespace

// Whole seconds of one to five digits, optionally a point and one to three
// decimals.
std::optional<unsigned long> parseMilliseconds(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > maximumWholeDigits || decimals.size() > maximumDecimals ||
        (point != std::string_view::npos && decimals.empty())) {
        return std::nullopt;
    }
    unsigned long milliseconds = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        milliseconds = milliseconds * 10 + static_cast<unsigned long>(c - '0');
    }
    std::size_t scaled = 0;
    for (const char c : decimals) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        milliseconds = milliseconds * 10 + static_cast<unsigned long>(c - '0');
        ++scaled;
    }
    for (; scaled < maximumDecimals; ++scaled) {
        milliseconds *= 10;
    }
    if (milliseconds > maximumMilliseconds) {
        return std::nullopt;
    }
    return milliseconds;
}

bool readBoundOptions(std::vector<std::string>& words, std::map<std::string, unsigned long, std::less<>>& bounds,
                      const std::vector<std::string_view>& positive)
{
    while (!words.empty() && words[0].rfind("--", 0) == 0) {
        const auto option = bounds.find(words[0]);
        if (option == bounds.end() || words.size() < 2) {
            return false;
        }
        const auto milliseconds = parseMilliseconds(words[1]);
        if (!milliseconds ||
            (*milliseconds == 0 && std::find(positive.begin(), positive.end(), words[0]) != positive.end())) {
            return false;
        }
        option->second = *milliseconds;
        words.erase(words.begin(), words.begin() + 2);
    }
    return true;
}
