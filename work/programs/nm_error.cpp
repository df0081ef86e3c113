/*
 * Builds the errors that several steps share and reports the final one: its message passes through
 * visibleText to standard error, and its failure's number becomes the returned status.
 */
#include "nm_error.h"

#include <cstdio>

#include "printed_text.h"

namespace nm {

Error malformed(std::string_view what)
{
    return Error{Failure::Other,
                 "Error: NetworkManager's answer to " + std::string(what) + " is not what it should be."};
}

Error noSuchDevice(std::string_view name)
{
    return Error{Failure::NotFound, "Error: Device '" + std::string(name) + "' not found."};
}

int failWith(const Error& error)
{
    std::fprintf(stderr, "%s\n", visibleText(error.message).c_str());
    return static_cast<int>(error.failure);
}

} // namespace nm
