# Sourced by the shell test scripts: check NAME COMMAND... runs COMMAND and
# counts it; finish_checks SUITE prints "SUITE: N passed, N failed" and
# fails when anything did. A test that ends before finish_checks (a helper
# under test that exits the shell, a command set -e ends it on) fails too,
# saying so, whatever its status was: the checks after the end never ran.
# The test's own clean-up runs at the end as well: the function
# checks_cleanup names, which may be set before or after this file is
# sourced (the test sets no EXIT trap of its own).
passed=0
failed=0
checks_finished=

check() {
    _check_name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $_check_name"
    else
        failed=$((failed + 1))
        echo "FAIL $_check_name"
    fi
}

finish_checks() {
    checks_finished=yes
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

checks_ended() {
    _checks_ended_status=$?
    [ -z "${checks_cleanup:-}" ] || "$checks_cleanup"
    if [ -z "$checks_finished" ]; then
        echo "FAIL the checks ended early (status $_checks_ended_status), after $passed passed and $failed failed"
        [ "$_checks_ended_status" -ne 0 ] || exit 1
    fi
    exit "$_checks_ended_status"
}
trap checks_ended EXIT
