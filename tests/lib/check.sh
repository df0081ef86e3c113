# Sourced by the shell test scripts: check NAME COMMAND... runs COMMAND and
# counts it; finish_checks SUITE prints "SUITE: N passed, N failed" and
# fails when anything did. A test that ends before finish_checks (a helper
# under test that exits the shell, a command set -e ends it on) fails too,
# saying so, whatever its status was: the checks after the end never ran.
# The test's own clean-up runs at the end as well: the function
# checks_cleanup names, which may be set before or after this file is
# sourced (the test sets no EXIT trap of its own).
#
# With TOLVARA_TEST_FAILFAST=1 (the mutation run sets it: one failure
# settles a fault) the test ends at its first failed check, failing.
#
# failed_saying REASON COMMAND..., as a check's command, demands the reason
# with the failure: COMMAND fails and a line of what it wrote on standard
# error holds REASON. A command that fails without a word, or with other
# words, has not failed as the case meant.
passed=0
failed=0
checks_finished=
checks_said=$(mktemp "${TMPDIR:-/tmp}/tolvara-said.XXXXXX")

check() {
    _check_name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $_check_name"
    else
        failed=$((failed + 1))
        echo "FAIL $_check_name"
        if [ "${TOLVARA_TEST_FAILFAST:-}" = 1 ]; then
            finish_checks "stopped at the first failure"
            exit 1
        fi
    fi
}

finish_checks() {
    checks_finished=yes
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

failed_saying() {
    _failed_saying_reason=$1
    shift
    if "$@" 2>"$checks_said"; then
        echo "     it succeeded"
        return 1
    fi
    grep -q -F -e "$_failed_saying_reason" "$checks_said" && return 0
    if [ -s "$checks_said" ]; then
        echo "     said: $(cat "$checks_said")"
    else
        echo "     it failed without a word"
    fi
    return 1
}

checks_ended() {
    _checks_ended_status=$?
    rm -f "$checks_said"
    [ -z "${checks_cleanup:-}" ] || "$checks_cleanup"
    if [ -z "$checks_finished" ]; then
        echo "FAIL the checks ended early (status $_checks_ended_status), after $passed passed and $failed failed"
        [ "$_checks_ended_status" -ne 0 ] || exit 1
    fi
    exit "$_checks_ended_status"
}
trap checks_ended EXIT
