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
# The end-to-end tests wait on NetworkManager, polkit and DHCP far more
# than they compute: they run all at once, each on a sandbox network of
# its own, beside the rest of the suite, which has the processors; their
# output follows the rest's.
e2e_log=$(mktemp /tmp/tolvara-e2e.XXXXXX)
e2e_count=$(ctest -N -R '^e2e[.]' ${TOLVARA_SUITE_EXCLUDE:+-E "$TOLVARA_SUITE_EXCLUDE"} | grep -c '^ *Test *#' || :)
e2e_pid=
if [ "$e2e_count" -gt 0 ]; then
    ctest --output-on-failure -j "$e2e_count" -R '^e2e[.]' ${TOLVARA_SUITE_EXCLUDE:+-E "$TOLVARA_SUITE_EXCLUDE"} \
        >"$e2e_log" 2>&1 &
    e2e_pid=$!
fi
suite_status=0
ctest --output-on-failure -j "$(nproc)" -E "^e2e[.]${TOLVARA_SUITE_EXCLUDE:+|$TOLVARA_SUITE_EXCLUDE}" ||
    suite_status=$?
if [ -n "$e2e_pid" ]; then
    wait "$e2e_pid" || suite_status=$?
fi
cat "$e2e_log"
rm -f "$e2e_log"
[ "$suite_status" = 0 ] || exit "$suite_status"
step "the suite"
# The same unit and window tests under AddressSanitizer and UBSan, then a
# short bounded run of each fuzz target.
"$source_dir/tools/sanitize.sh"
step "the sanitizers' build and run"
"$source_dir/tools/fuzz.sh" 45
step "fuzzing"
