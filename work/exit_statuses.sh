# The exit statuses the scripts tell a failed read or change by: the
# reader's and the writer's (work/programs/nm_read and nm_write, nmcli's own
# for the same failure) and that of a command its bound ended
# (work/programs/within: 128 + SIGALRM), and one of the scripts' own. The
# programs' C++ side holds the same table in work/programs/exit_status.h;
# tests/exit_status_test.cpp checks that both agree, and that the scripts'
# own is none of the programs'. Sourced by script_common.sh.

# The scripts that source this use its constants.
# shellcheck disable=SC2034

# nmcli's status for a failure it has no other for: an answer that could not
# be read, a change NetworkManager refused or dropped, and the like.
FAILED=1
# A malformed command line.
USAGE=2
# An activation the writer waited for was not done within its wait.
ACTIVATION_TIMED_OUT=3
# NetworkManager could not bring the profile up on the device.
ACTIVATION_FAILED=4
# NetworkManager is not running (or stopped before it answered).
NOT_RUNNING=8
# NetworkManager knows no such device or profile.
NOT_FOUND=10
# NetworkManager did not answer within the bound.
TIMED_OUT=142

# The scripts' own, which no program gives: a wait whose time or reads ran
# out before what it waited for held (read_facts_until, nm_facts.sh).
STILL_CHANGING=64
