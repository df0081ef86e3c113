#!/bin/sh
# Installs every dependency, builds, and runs the whole test suite.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" test
# The build command README gives for running on the machine's own adapters,
# exactly as written there.
cd "$source_dir"
sh tools/build.sh
cd "$source_dir/build"
ctest --output-on-failure -j "$(nproc)"
# The same unit and window tests under AddressSanitizer and UBSan, then a
# short bounded run of each fuzz target.
"$source_dir/tools/sanitize.sh"
"$source_dir/tools/fuzz.sh" 45
