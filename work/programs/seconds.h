// A time bound as the scripts write it: whole seconds, or with up to three
// decimals (0.5, 1.25).
#pragma once

#include <optional>
#include <string_view>

// The bound in milliseconds, from 0 to a day; none for anything else.
std::optional<unsigned long> parseMilliseconds(std::string_view text);
