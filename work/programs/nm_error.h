// How the reader and the writer fail: every step that can fail returns
// std::optional<Error>, empty when it went well, and what the step makes
// goes into an argument; the program ends with the first error, its line on
// standard error and its status the program's.
#pragma once

#include <string>
#include <string_view>

#include "exit_status.h"

namespace nm {

// A failed read or change: its status and the line said on standard error.
// The line may hold text NetworkManager or the system chose (a profile's
// name, an error's message): failWith prints it as data.
struct Error {
    Failure failure;
    std::string message;
};

// The failure of an answer that is not what it should be; WHAT names it.
Error malformed(std::string_view what);

// No device of the interface NAME, in nmcli's words.
Error noSuchDevice(std::string_view name);

// Says ERROR's line on standard error, every character of it visible and
// on that one line (printed_text.h); returns its status.
int failWith(const Error& error);

} // namespace nm
