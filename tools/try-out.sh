#!/bin/sh
# Builds the tool and starts it on a throwaway sandbox network, so that it
# changes nothing on this machine's own adapters. Uses $DISPLAY when there is
# one; without, it runs under Xvfb, saves a screenshot and says where.
# Needs root (network namespaces); the sandbox is torn down when the tool exits.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$source_dir/tools/install-deps.sh" run
"$source_dir/tools/build.sh" "$source_dir/build"
exec "$source_dir/sandbox/sandbox.sh" run "$source_dir/tools/run-in-sandbox.sh" "$source_dir/build"
