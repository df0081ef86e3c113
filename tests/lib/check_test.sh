#!/bin/sh
# check.sh, the shell tests' own harness: a test that ends before its
# summary fails, keeping a status that says failure already, and its
# clean-up runs however it ends; a failure check passes only on a failure
# that says the reason asked for.
#   check_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d /tmp/tolvara-check.XXXXXX)
. "$here/check.sh"
remove_root() { rm -rf "$root"; }
checks_cleanup=remove_root

# Runs a test whose body is BODY (after sourcing check.sh, with a clean-up
# that leaves a file) and succeeds when it ends with STATUS, its last line
# is LAST, the clean-up ran and the harness left no file of its own.
ends_with() {
    rm -rf "$root/cleaned" "$root/tmp"
    mkdir "$root/tmp"
    printf '. "%s/check.sh"\nclean() { : >"%s/cleaned"; }\nchecks_cleanup=clean\n%s\n' "$here" "$root" "$3" >"$root/test.sh"
    _ends_with_status=0
    env -u TOLVARA_TEST_FAILFAST TMPDIR="$root/tmp" sh "$root/test.sh" >"$root/out" 2>&1 || _ends_with_status=$?
    [ "$_ends_with_status" = "$1" ] && [ "$(tail -n 1 "$root/out")" = "$2" ] && [ -f "$root/cleaned" ] &&
        [ -z "$(ls -A "$root/tmp")" ] && return 0
    echo "     status $_ends_with_status, said: $(tr '\n' '|' <"$root/out")"
    return 1
}

while IFS='|' read -r status last body; do
    check "[$body] ends with $status, saying [$last]" ends_with "$status" "$last" "$body"
done <<'CASES'
0|t: 1 passed, 0 failed|check one true; finish_checks t
1|t: 0 passed, 1 failed|check one false; finish_checks t
1|FAIL the checks ended early (status 0), after 1 passed and 0 failed|check one true; exit 0; finish_checks t
3|FAIL the checks ended early (status 3), after 0 passed and 0 failed|exit 3
1|FAIL the checks ended early (status 0), after 1 passed and 0 failed|check one true
0|t: 1 passed, 0 failed|check one failed_saying why sh -c "echo a reason why >&2; exit 1"; finish_checks t
1|t: 0 passed, 1 failed|check one failed_saying why sh -c "exit 1"; finish_checks t
1|t: 0 passed, 1 failed|check one failed_saying why sh -c "echo another reason >&2; exit 1"; finish_checks t
1|t: 0 passed, 1 failed|check one failed_saying why sh -c "echo why >&2"; finish_checks t
1|stopped at the first failure: 1 passed, 1 failed|TOLVARA_TEST_FAILFAST=1; check one true; check two false; check three true; finish_checks t
0|t: 2 passed, 0 failed|TOLVARA_TEST_FAILFAST=1; check one true; check two true; finish_checks t
CASES
finish_checks "check"
