#!/bin/sh
# The time bound the scripts run every command under: the command's own
# status and output when it ends in time, 142 once the bound has passed
# (also for a caller that ignores SIGALRM), and nothing run on a malformed
# bound.
#   within_test.sh WORK_DIR
set -u
within=$(cd "${1:?usage: within_test.sh WORK_DIR}" && pwd)/within
. "$(dirname "$0")/../lib/check.sh"
scratch=$(mktemp -d /tmp/tolvara-within.XXXXXX)
remove_scratch() { rm -rf "$scratch"; }
checks_cleanup=remove_scratch

# status_is EXPECTED COMMAND...: COMMAND's exit status is EXPECTED.
status_is() {
    _status_is_expected=$1
    shift
    "$@" >/dev/null 2>&1
    [ "$?" -eq "$_status_is_expected" ]
}

check "the program's own status" status_is 3 "$within" 5 sh -c 'exit 3'
check "the program's own output" test "$("$within" 5 printf '%s|%s' 'a b' '')" = 'a b|'
# In place: a shell that execs within prints the same process id as the
# program within runs; a supervising process would give another.
same_process() {
    _same_process_ids=$(sh -c 'echo $$; exec "$1" 5 sh -c "echo \$\$"' sh "$within")
    [ "${_same_process_ids%"$NL"*}" = "${_same_process_ids#*"$NL"}" ]
}
NL='
'
check "the program runs in place, no process between" same_process

# Ended once the bound has passed, well before the program would end (a
# bound not kept lets it run its 5 s).
ended_by_bound() {
    _ended_start=$(date +%s)
    "$@" >/dev/null 2>&1
    _ended_status=$?
    [ "$_ended_status" -eq 142 ] && [ "$(($(date +%s) - _ended_start))" -le 3 ]
}
check "a program that outlives its bound is ended" ended_by_bound "$within" 1 sleep 5
# A bound of a fraction of a second, as the waits of a change use, in
# milliseconds: ended after it, not a whole second later.
ended_within_ms() {
    _ended_ms_limit=$1
    shift
    _ended_ms_start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    _ended_ms_status=$?
    _ended_ms_took=$((($(date +%s%N) - _ended_ms_start) / 1000000))
    [ "$_ended_ms_status" -eq 142 ] && [ "$_ended_ms_took" -ge 250 ] && [ "$_ended_ms_took" -lt "$_ended_ms_limit" ]
}
check "a bound of 0.3 s ends the program after 0.3 s" ended_within_ms 900 "$within" 0.3 sleep 5
check "the program's own status within a fractional bound" status_is 3 "$within" 2.5 sh -c 'exit 3'
check "even when the caller ignores SIGALRM" ended_by_bound sh -c 'trap "" ALRM; exec "$1" 1 sleep 5' sh "$within"

check "a program that is not there" status_is 127 "$within" 5 "$scratch/missing"
printf '#!/bin/sh\n' >"$scratch/not-executable"
check "a program that cannot be run" status_is 126 "$within" 5 "$scratch/not-executable"

# A malformed bound runs nothing.
while IFS='|' read -r bound; do
    rm -f "$scratch/ran"
    check "bound [$bound] is refused" status_is 125 "$within" "$bound" touch "$scratch/ran"
    check "bound [$bound] runs nothing" test ! -e "$scratch/ran"
done <<'CASES'
0
-1
1x
 5
86401
123456
$(reboot)
0.000
86400.001
1.
.5
1.2345
1.5.0
1,5

CASES
# The bounds at the ends of the range are taken: the longest lets the
# program end on its own, and the shortest is no malformed bound (it may end
# a program that takes longer than it to start).
for bound in 86400 86400.000; do
    check "bound [$bound] is taken" status_is 0 "$within" "$bound" true
done
check "bound [0.001] is taken" sh -c '"$@"; [ "$?" -ne 125 ]' sh "$within" 0.001 true
check "no program" status_is 125 "$within" 5
check "no arguments" status_is 125 "$within"
finish_checks "within"
