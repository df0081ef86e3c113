# Sourced by the shell test scripts: check NAME COMMAND... runs COMMAND and
# counts it; finish_checks SUITE prints "SUITE: N passed, N failed" and
# fails when anything did.
passed=0
failed=0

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
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
