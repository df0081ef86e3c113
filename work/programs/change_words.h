// The words a script gives the writer for a change, checked and read into
// the change itself before any call is made:
//   address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS
//   static DEVICE UUID ADDRESSES GATEWAY DNS [METHOD]
//   automatic DEVICE UUID
//   add-automatic DEVICE
// ADDRESSES is comma-separated, each ADDRESS/PREFIX, a static one
// optionally followed by @ and its label (192.0.2.5/24@eth0:office); DNS
// is comma-separated, each server in a form dns_server.h takes; METHOD is
// manual (the default) or shared. Each may be empty but the addresses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings_rewrite.h"

namespace nm {

struct ChangeWords {
    std::string mode;
    std::string device;
    // Empty for add-automatic.
    std::string uuid;
    Ipv4Change change;
};

// The change WORDS name (the mode first), or nothing when they are not
// what that mode takes.
std::optional<ChangeWords> readChangeWords(const std::vector<std::string>& words);

// The items of a comma-separated list; none in an empty text, an empty one
// after a comma that ends it.
std::vector<std::string> commaSeparated(const std::string& text);

} // namespace nm
