#!/bin/sh
# Installs every dependency, builds, and runs the whole test suite.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" test
"$source_dir/tools/build.sh" "$source_dir/build"
cd "$source_dir/build"
ctest --output-on-failure -j "$(nproc)"
# The same unit and window tests under AddressSanitizer and UBSan, then a
# short bounded run of each fuzz target.
"$source_dir/tools/sanitize.sh"
"$source_dir/tools/fuzz.sh" 45
