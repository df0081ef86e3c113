#!/bin/sh
# Builds the tool and starts it on a throwaway sandbox network, so that it
# changes nothing on this machine's own adapters. The tool runs as the person
# who called sudo (the sandbox's polkit rule allows them to change its
# network), else as the sandbox's own desktop user. Uses $DISPLAY when there
# is one; without, it takes a short tour under Xvfb (lan0 to a static address
# and back to DHCP) and prints the paths of its screenshots in order.
# Needs root (network namespaces); the sandbox is torn down when the tool exits.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" run
"$source_dir/tools/build.sh" "$source_dir/build"
if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    SANDBOX_ALSO_ALLOW=$SUDO_USER
    export SANDBOX_ALSO_ALLOW
fi
exec "$source_dir/sandbox/sandbox.sh" run "$source_dir/tools/run-in-sandbox.sh" "$source_dir/build"
