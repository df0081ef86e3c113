// A time bound as the scripts write it: whole seconds, or with up to three
// decimals (0.5, 1.25).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bound in milliseconds, from 0 to a day; none for anything else.
std::optional<unsigned long> parseMilliseconds(std::string_view text);

// The options of time bounds a program takes before its first other word,
// each --NAME SECONDS: read from WORDS (and taken out of them) into BOUNDS,
// in milliseconds, by name, over the defaults it holds. An option not in
// BOUNDS, one given no value that is a bound, and a bound of 0 where the
// option is in POSITIVE are refused: false.
bool readBoundOptions(std::vector<std::string>& words, std::map<std::string, unsigned long, std::less<>>& bounds,
                      const std::vector<std::string_view>& positive);
