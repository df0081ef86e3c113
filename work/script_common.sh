# What every adapter script needs, sourced first from work/: the shell's
# options, the words and bytes the exchange files hold, a failure's reason
# on standard error, the exchange files themselves, the time bound of every
# command and the clock of every wait.
#
# Helpers hand results back in variables rather than through $(...): each
# command substitution costs a fork, and a refresh should cost little more
# than its one read of NetworkManager. A helper sets only the variables its
# comment names; its scratch variables start with _ and its own name, so
# that a caller's variables are never overwritten behind its back
# (tests/scripts/helpers_test.sh checks every helper of work/ for it).
#
# Every command that asks NetworkManager or the kernel is bounded in time
# (only local file removals and the short pauses are not): a NetworkManager
# that stops answering must not keep a script, and so the tool, waiting for
# ever.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

set -u
set -f

# The folder of the exchange files; the files and the words the tool reads
# in them are in exchange_files.sh.
DATA=data
# shellcheck source=exchange_files.sh
. ./exchange_files.sh
# Where a bounded command's error message goes, for command_failed: one file
# a script, so that an error a script read is its own.
COMMAND_ERRORS=$DATA/.${SCRIPT_NAME:-adapter-script}.error
# The reader's output is parsed: keep messages in English, but UTF-8 for
# names.
export LC_ALL=C.UTF-8

# The words of a failed change and of a static configuration; the others
# are in exchange_files.sh.
RESULT_FAILURE=失敗
DHCP_OFF=無効
# Written as the bytes themselves (a carriage return, a tab, a UTF-8
# byte-order mark) so that setting them costs no fork.
CR=''
TAB='	'
NL='
'
UTF8_MARK='﻿'

# Seconds a read of NetworkManager or the kernel may take (the changes'
# bounds are in nm_changes.sh).
READ_BOUND=10

# The longest line of a reason, in bytes.
REASON_LIMIT=400

# The exit statuses of the reader and of a bound (TIMED_OUT), which the
# reader's C++ side shares.
# shellcheck source=exit_statuses.sh
. ./exit_statuses.sh

# Writes one line on standard error: the script's name (SCRIPT_NAME, which
# each script sets before it sources this file) and the words given, each
# control character a blank, cut at REASON_LIMIT bytes. The tool logs it.
say_why() {
    {
        printf '%s: %s' "${SCRIPT_NAME:-adapter script}" "$*" | tr '\000-\037\177' ' ' | head -c "$REASON_LIMIT"
        echo
    } >&2
}

# say_why, then ends the script with status 1; its result file already
# holds the failure word.
fail() {
    say_why "$@"
    exit 1
}

# Sets quoted to a value from an exchange file as a reason shows it: in
# double quotes, its first 40 bytes (dash counts bytes).
quote_value() {
    quoted=\"$1\"
    [ "${#1}" -gt 40 ] || return 0
    _quote_value_rest=${1#????????????????????????????????????????}
    quoted=\"${1%"$_quote_value_rest"}\"...
}

# Sets command_error to the first line of COMMAND_ERRORS: what the last
# bounded command said on standard error.
read_command_error() {
    command_error=''
    [ -r "$COMMAND_ERRORS" ] || return 0
    IFS= read -r command_error <"$COMMAND_ERRORS" || :
}

# Ends the script with the reason a command failed: STEP names it, STATUS
# is its exit status (nmcli's own, or TIMED_OUT), SECONDS its bound; the
# command's own message is kept. The words tell apart a NetworkManager that
# did not answer, a change polkit did not authorise, a NetworkManager that
# is not running and a device or profile that is gone. Sets command_error
# (read_command_error) on its way.
command_failed() {
    read_command_error
    case $2 in
        "$TIMED_OUT") fail "NetworkManager did not answer $1 within $3 s" ;;
    esac
    case $command_error in
        *"Insufficient privileges"* | *"ot authorized"* | *NotAuthorized* | *PermissionDenied*)
            fail "$1 not authorised: polkit refused it, the password prompt was cancelled, or no agent could ask ($command_error)"
            ;;
    esac
    case $2 in
        "$NOT_RUNNING") fail "$1: NetworkManager is not running ($command_error)" ;;
        "$NOT_FOUND") fail "$1: the device or its profile is gone ($command_error)" ;;
        "$ACTIVATION_FAILED") fail "$1: NetworkManager could not bring the profile up on the device ($command_error)" ;;
        "$ACTIVATION_TIMED_OUT") fail "$1: the device was not up within the activation's wait ($command_error)" ;;
    esac
    fail "$1 failed with status $2 (${command_error:-no message})"
}

# Empties a file (creating it) for what is then appended to it. A file the
# scripts write again is emptied by one open and filled by another, never
# rewritten with '>': ext4 starts writing a file back to disk when an open
# that truncated it and wrote to it is closed (its guard for files replaced
# in place), several times the cost of the two opens, and a refresh writes
# seven (docs/performance.md). The files are read right after the script
# ends and written anew by the next run.
empty_file() {
    # true, not ':': a redirection that fails on a special built-in ends the
    # shell, before the script can say why.
    true >"$1"
}

# Removes a file the scripts leave: a removal costs a process, and usually
# there is nothing to remove.
remove_file() {
    [ ! -e "$1" ] || rm -f "$1"
}

# Writes each argument after the first as one line (CR LF) of data/FILE; no
# further argument, an empty file.
write_lines() {
    empty_file "$DATA/$1"
    _write_lines_file=$1
    shift
    [ "$#" -eq 0 ] || printf '%s\r\n' "$@" >>"$DATA/$_write_lines_file"
}

write_result() {
    write_lines "$1" "$2"
}

# Sets line to the first line of data/FILE without a UTF-8 mark or CR; fails
# when the file cannot be read or has no line.
first_line() {
    line=''
    [ -f "$DATA/$1" ] && [ -r "$DATA/$1" ] || return 1
    IFS= read -r line <"$DATA/$1" || [ -n "$line" ] || return 1
    line=${line#"$UTF8_MARK"}
    line=${line%"$CR"}
}

# Runs a read-only command, bounded by READ_BOUND; TIMED_OUT when it took
# too long. ./within runs it in place, under an alarm: a read costs no
# process more than the command itself.
bounded_read() {
    ./within "$READ_BOUND" "$@"
}

# bounded_read with its output in FILE (emptied first) and its errors in
# COMMAND_ERRORS: a scratch file costs no fork, unlike a command
# substitution, and needs none to remove it, as the next read empties it.
bounded_read_into() {
    _bounded_read_into_file=$1
    shift
    bounded_read_into_within "$READ_BOUND" "$_bounded_read_into_file" "$@"
}

# The same, bounded by SECONDS instead of READ_BOUND. The command's error
# message goes to COMMAND_ERRORS, for command_failed.
bounded_read_into_within() {
    empty_file "$2"
    empty_file "$COMMAND_ERRORS"
    _bounded_read_into_within_bound=$1
    _bounded_read_into_within_file=$2
    shift 2
    ./within "$_bounded_read_into_within_bound" "$@" >>"$_bounded_read_into_within_file" 2>>"$COMMAND_ERRORS"
}

# Runs a command that changes the network, bounded by SECONDS; its error
# message goes to COMMAND_ERRORS, for command_failed.
bounded_change() {
    empty_file "$COMMAND_ERRORS"
    ./within "$@" 2>>"$COMMAND_ERRORS"
}

# Where the clock of the waits is read: the time since boot, as the kernel
# gives it (a test gives a file of its own).
CLOCK_FILE=/proc/uptime

# Sets now_cs to the time since boot in hundredths of a second, from
# CLOCK_FILE: a read, no process. Where it cannot be read now_cs is 0,
# and the waits below end by their count of reads alone.
read_clock() {
    now_cs=0
    [ -r "$CLOCK_FILE" ] || return 0
    IFS=' ' read -r _read_clock_uptime _ <"$CLOCK_FILE" || return 0
    case $_read_clock_uptime in
        "" | *[!0-9.]* | *.*.* | .* | *.) return 0 ;;
        *.*) _read_clock_uptime=${_read_clock_uptime%.*}${_read_clock_uptime#*.} ;;
        *) _read_clock_uptime=${_read_clock_uptime}00 ;;
    esac
    _read_clock_uptime=${_read_clock_uptime#"${_read_clock_uptime%%[!0]*}"}
    now_cs=${_read_clock_uptime:-0}
}

# Sets deadline_cs to CS hundredths of a second from now (0 without a
# clock), and now_cs through read_clock.
start_deadline() {
    read_clock
    deadline_cs=0
    [ "$now_cs" -eq 0 ] || deadline_cs=$((now_cs + $1))
}

# Sets left_bound to the seconds left until deadline_cs (as within takes
# them: 1.25), at most READ_BOUND; fails once the deadline has passed.
# Without a clock the whole READ_BOUND is left. Sets now_cs too.
time_left() {
    left_bound=$READ_BOUND
    [ "$deadline_cs" -ne 0 ] || return 0
    read_clock
    _time_left_cs=$((deadline_cs - now_cs))
    [ "$_time_left_cs" -gt 0 ] || return 1
    [ "$_time_left_cs" -lt $((READ_BOUND * 100)) ] || return 0
    _time_left_fraction=$((_time_left_cs % 100))
    [ "$_time_left_fraction" -ge 10 ] || _time_left_fraction=0$_time_left_fraction
    left_bound=$((_time_left_cs / 100)).$_time_left_fraction
}
