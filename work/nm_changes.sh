# Changing NetworkManager's profiles and devices: how long a change may
# wait (polkit may ask the person for a password), the signals a change is
# not cut by, and the change itself, from the profile to the device.
# Sourced after script_common.sh.

# Its variables are set and read across the files a script sources.
# shellcheck disable=SC2034,SC2154

# Seconds a change may take. A change may wait for the person to type a
# password into the desktop's polkit agent: CHANGE_BOUND is for a change
# that polkit may ask about; every other change gets QUICK_CHANGE_BOUND.
CHANGE_BOUND=90
QUICK_CHANGE_BOUND=10
# Seconds the writer waits for an activation that a static change starts,
# and for a reapplied address to show before it activates the profile.
ACTIVATION_WAIT=8
ADDRESS_SHOW_WAIT=3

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
# change (modify_bound) may be a prompt and applying it may not. Sets
# modify_asks to yes where polkit said it asks the person for a profile's
# change.
change_bounds() {
    modify_bound=$CHANGE_BOUND
    apply_bound=$QUICK_CHANGE_BOUND
    modify_asks=no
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
        auth) modify_asks=yes ;;
    esac
    [ "$_change_bounds_apply" != auth ] || apply_bound=$CHANGE_BOUND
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

# Makes a change with ./nm_write (work/programs/), in one process: MODE and
# its arguments (address DEVICE UUID ADDRESS/PREFIX REPLACED GATEWAY DNS,
# static DEVICE UUID ADDRESSES GATEWAY DNS METHOD, automatic DEVICE UUID,
# add-automatic DEVICE), the profile's change saved (where polkit would ask,
# after its authorisation), then applied to the device: reapplied, which
# keeps the link up, or activated, waiting at most WAIT seconds (0: until
# NetworkManager took the request). polkit keeps an answer for the process
# that asked, so the person is asked once for the whole change. The
# authorisation and the profile's change each wait at most modify_bound,
# the device's steps apply_bound, the new address's showing 3 s; within's
# bound is a last resort past all of them. Ends the script with the reason
# when the change fails, naming the step the writer was at (its step lines
# are in data/.change), and sets command_error on its way. Sets added_uuid
# to the profile add-automatic added.
make_change() {
    _make_change_wait=$1
    shift
    empty_file "$DATA/.change"
    bounded_change "$((2 * modify_bound + 4 * apply_bound + ADDRESS_SHOW_WAIT + _make_change_wait))" ./nm_write \
        --change-timeout "$modify_bound" --apply-timeout "$apply_bound" --wait "$_make_change_wait" \
        --show-wait "$ADDRESS_SHOW_WAIT" "$@" \
        >>"$DATA/.change"
    _make_change_status=$?
    _make_change_step=''
    added_uuid=''
    while IFS= read -r _make_change_line; do
        case $_make_change_line in
            "added "*) added_uuid=${_make_change_line#added } ;;
            *) _make_change_step=$_make_change_line ;;
        esac
    done <"$DATA/.change"
    [ "$_make_change_status" -ne 0 ] || return 0
    case $_make_change_step in
        reapply) command_failed "device reapply of $2" "$_make_change_status" "$apply_bound" ;;
        activate) command_failed "connection up of ${3:-$added_uuid} on $2" "$_make_change_status" "$apply_bound" ;;
    esac
    # NetworkManager does not drop a change polkit is still asking about when
    # the writer gives up: a password typed after the bound may still make it.
    if [ "$_make_change_status" -eq "$TIMED_OUT" ] && [ "$modify_asks" = yes ]; then
        fail "the change of ${3:-a profile for $2} was not authorised within $modify_bound s while polkit was asking for an administrator's password; given later, it may still be made (the view notes a change cut short)"
    fi
    [ "$1" != add-automatic ] || command_failed "connection add for $2" "$_make_change_status" "$modify_bound"
    command_failed "connection modify of $3" "$_make_change_status" "$modify_bound"
}
