// A time bound as the scripts write it: whole seconds, or with up to three
// decimals (0.5, 1.25).
#pragma once

#include <string_view>

// The bound in milliseconds, from 1 to a day; 0 for anything else.
unsigned long parseMilliseconds(std::string_view text);
