# Sourced first by the smoke tests whose first argument is the build folder:
#   usage="NAME.sh BUILD_DIR"
#   . "$(dirname "$0")/../lib/smoke_preamble.sh"
# Sets build (that folder, absolute), here (the test's own folder) and root
# (a temporary folder of the run's own), and brings in check.sh. On exit
# end_started runs, which a test that starts processes defines to end
# them (by the pids it kept), then root goes.
# own_runtime_folder gives the tool a runtime folder in root: the socket a
# later start knocks on goes there, also from a window the test ends.
# The tests that source this use what it sets.
# shellcheck disable=SC2034
set -u
build=$(cd "${1:?usage: $usage}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d "/tmp/tolvara-${0##*/}.XXXXXX")
end_started() { :; }
end_smoke_test() {
    end_started
    rm -rf "$root"
}
checks_cleanup=end_smoke_test
own_runtime_folder() {
    XDG_RUNTIME_DIR=$root/runtime
    export XDG_RUNTIME_DIR
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
. "$here/../lib/check.sh"
