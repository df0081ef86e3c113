#!/bin/sh
# The readability window tests on a real X server (Xvfb) at scale factors 1
# and 2: their pixels then come from the server's own screenshot.
#   readability_smoke.sh WINDOW_TESTS
set -u
tests=${1:?usage: readability_smoke.sh WINDOW_TESTS}
command -v Xvfb >/dev/null 2>&1 || { echo "readability_smoke: Xvfb missing" >&2; exit 1; }
. "$(dirname "$0")/../lib/xvfb.sh"
start_xvfb 95 1600x1000x24
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
status=0
for factor in 1 2; do
    echo "scale $factor"
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$factor "$tests" \
        --gtest_filter='ReadabilityTest.*' || status=1
done
exit "$status"
