#!/bin/sh
# The readability window tests on a real X server (Xvfb) at scale factors 1
# and 2: their pixels then come from the server's own screenshot.
#   readability_smoke.sh WINDOW_TESTS
set -u
tests=${1:?usage: readability_smoke.sh WINDOW_TESTS}
command -v Xvfb >/dev/null 2>&1 || { echo "readability_smoke: Xvfb missing" >&2; exit 1; }
number=95
while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 1 50); do DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
status=0
for factor in 1 2; do
    echo "scale $factor"
    DISPLAY=":$number" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$factor "$tests" \
        --gtest_filter='ReadabilityTest.*' || status=1
done
exit "$status"
