#!/bin/sh
# Installs every dependency, builds, and runs the whole test suite; prints
# how long each step took.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
step_started=$(date +%s)
# step NAME: notes that the step before, NAME, has ended.
step() {
    echo "test.sh: $1 took $(($(date +%s) - step_started)) s"
    step_started=$(date +%s)
}
"$source_dir/tools/install-deps.sh" test
step "installing the dependencies"
# The build command README gives for running on the machine's own adapters,
# exactly as written there.
cd "$source_dir"
sh tools/build.sh
step "the build"
cd "$source_dir/build"
# TOLVARA_SUITE_EXCLUDE: a CTest pattern of tests that run elsewhere (the
# Debian 13 root runs the end-to-end group as the package's autopkgtest).
ctest --output-on-failure -j "$(nproc)" ${TOLVARA_SUITE_EXCLUDE:+-E "$TOLVARA_SUITE_EXCLUDE"}
step "the suite"
# The same unit and window tests under AddressSanitizer and UBSan, then a
# short bounded run of each fuzz target.
"$source_dir/tools/sanitize.sh"
step "the sanitizers' build and run"
"$source_dir/tools/fuzz.sh" 45
step "fuzzing"
