# Changing NetworkManager's profiles and devices: how long a change may
# wait (polkit may ask the person for a password), the change of a
# profile, the signals a change is not cut by, and applying a profile to
# its device. Sourced after script_common.sh.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

# Seconds a change may take. A change may wait for the person to type a
# password into the desktop's polkit agent: CHANGE_BOUND is for a change
# that polkit may ask about; every other change gets QUICK_CHANGE_BOUND.
CHANGE_BOUND=90
QUICK_CHANGE_BOUND=10
# Seconds nmcli waits for an activation that a static change starts; below
# QUICK_CHANGE_BOUND, so that nmcli reports it rather than the bound.
ACTIVATION_WAIT=8

# Asks NetworkManager, in the background, which of its changes polkit would
# ask the person about, for change_bounds to read once the script needs
# them: one D-Bus call, made while the script reads the device. Sets
# permissions_pid, the call change_bounds waits for.
ask_permissions() {
    empty_file "$DATA/.permissions"
    ./within "$READ_BOUND" ./nm_read --timeout "$READ_BOUND" permissions >>"$DATA/.permissions" 2>/dev/null &
    permissions_pid=$!
}

# Sets modify_bound (adding and changing profiles) and apply_bound
# (reapplying and activating them) from ask_permissions' answer:
# CHANGE_BOUND where polkit may ask the person ("auth"), QUICK_CHANGE_BOUND
# where it answers by itself ("yes", "no"). Without an answer, a profile's
# change (modify_bound) may be a prompt and applying it may not.
change_bounds() {
    modify_bound=$CHANGE_BOUND
    apply_bound=$QUICK_CHANGE_BOUND
    # The shell would name the signal of a call its bound ended; the reason
    # is the read's, not this.
    wait "$permissions_pid" 2>/dev/null || return 0
    _change_bounds_modify='' _change_bounds_apply=''
    while IFS=: read -r _change_bounds_action _change_bounds_result; do
        case $_change_bounds_action in
            org.freedesktop.NetworkManager.settings.modify.system) _change_bounds_modify=$_change_bounds_result ;;
            org.freedesktop.NetworkManager.network-control) _change_bounds_apply=$_change_bounds_result ;;
        esac
    done <"$DATA/.permissions"
    case $_change_bounds_modify in
        yes | no) modify_bound=$QUICK_CHANGE_BOUND ;;
    esac
    [ "$_change_bounds_apply" != auth ] || apply_bound=$CHANGE_BOUND
}

# Runs a change of NetworkManager's profiles (connection add, modify) under
# modify_bound. polkit keeps an answer for the process that asked, not for
# the session: each nmcli is asked about again, so a script makes at most
# one such change.
profile_change() {
    bounded_change "$modify_bound" "$@"
}

# A change's steps from the profile to the device are not cut by the
# hang-up and termination signals a session's end sends before it kills:
# cut between them, the profile holds an address the device does not run,
# and the adapter moves to it at its next start unannounced. The commands
# started meanwhile ignore them too, and stay bounded by within's alarm.
hold_change_signals() {
    trap '' HUP TERM
}

release_change_signals() {
    trap - HUP TERM
}

# Makes the profile's changes take effect on the device, under apply_bound.
# Reapply keeps the link up; a device that runs another profile, or none, is
# given this one (waiting at most $3 seconds; 0 returns once NetworkManager
# took the request). A reapply that NetworkManager did not answer in time
# ends it: activating instead would wait as long again. Ends the script
# with the reason when the change does not take (setting command_error on
# its way).
apply_profile() {
    bounded_change "$apply_bound" nmcli device reapply "$1" >/dev/null
    _apply_profile_status=$?
    [ "$_apply_profile_status" -ne 0 ] || return 0
    [ "$_apply_profile_status" -ne "$TIMED_OUT" ] ||
        command_failed "device reapply of $1" "$_apply_profile_status" "$apply_bound"
    bounded_change "$apply_bound" nmcli --wait "${3:-$ACTIVATION_WAIT}" connection up "$2" ifname "$1" >/dev/null ||
        command_failed "connection up of $2 on $1" "$?" "$apply_bound"
}
