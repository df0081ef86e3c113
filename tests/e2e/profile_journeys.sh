#!/bin/sh
# Journeys of the change scripts on profiles a step further from the
# sandbox's plain ones, against its real NetworkManager, polkit and DHCP
# server: another client edits the profile while polkit's password prompt
# is open for the change (a static change and a switch to DHCP), and the
# edit is kept; a disconnected wired device with a profile of its own is
# switched to DHCP in that profile, no second one added; a profile that
# never takes the default route has its lease told complete without a
# gateway. Runs as root inside the sandbox's host namespace, the bus at
# the system bus's path (polkit's password helper looks for it there); the
# scripts run as the sandbox's desktop users:
#   sandbox/sandbox.sh run tests/e2e/with_system_bus_socket.sh tests/e2e/profile_journeys.sh BUILD_DIR
set -u

build=$(cd "${1:?usage: profile_journeys.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
as_user=$here/../../sandbox/as_desktop_user.sh
root=$(mktemp -d /tmp/tolvara-profiles.XXXXXX)
editor_pid=
end_journeys() {
    [ -z "$editor_pid" ] || kill "$editor_pid" 2>/dev/null
    nmcli connection delete tolvara-wired >/dev/null 2>&1
    rm -rf "$root"
}
checks_cleanup=end_journeys
. "$here/../lib/check.sh"

# A start folder the users own, the real scripts in it; the writer is the
# stand-in that starts the prompt agent for its process, the real one in
# prompt/ beside the agent.
chmod 755 "$root"
mkdir -p "$root/start/work/data" "$root/prompt"
cp "$build/wscript" "$root/wscript"
cp "$build/work/"* "$root/start/work/"
cp "$build/work/nm_write" "$build/tests/prompt_agent.py" "$root/prompt/"
cp "$build/tests/prompting_writer" "$root/start/work/nm_write"
chmod -R a+rX "$root"
chmod 777 "$root/prompt"
work=$root/start/work
data=$work/data
printf 'lan0 - イーサネット\r\nlan1 - イーサネット\r\nlan2 - イーサネット\r\n' >"$data/networkAdapterList.dat"

# Runs a script the way the tool does, as USER (allowed or refused), the
# agent answering polkit's prompts with the right password after
# TOLVARA_PROMPT_DELAY seconds; its reason goes to $root/why.
run_as() {
    printf 'true\r\n' >"$data/executeFlag.dat"
    chown -R "$(sandbox_user "$1"):" "$root/start"
    : >"$root/prompt/prompts.log"
    chmod 666 "$root/prompt/prompts.log"
    TOLVARA_PROMPT_DIR=$root/prompt TOLVARA_PROMPT_ANSWER=right "$as_user" "$1" \
        sh -c 'cd "$1" && exec "$2" "$3"' sh "$work" "$root/wscript" "$2" >/dev/null 2>"$root/why"
}
sandbox_user() {
    case $1 in
        allowed) echo "$SANDBOX_ALLOWED_USER" ;;
        *) echo "$SANDBOX_REFUSED_USER" ;;
    esac
}

line0() {
    IFS= read -r l <"$data/$1" || [ -n "$l" ]
    printf '%s' "${l%"$(printf '\r')"}"
}
equals() { [ "$1" = "$2" ] || { echo "     expected [$2], got [$1]"; return 1; }; }
choose() { printf '%s\r\n' "$1" >"$data/selectedNetworkAdapterIndex.dat"; }
field() { nmcli -g "$2" connection show "$1"; }

# Another client's edit of PROFILE, made once polkit's prompt is open and
# before the agent answers it: in the background, its time in
# $root/edited.
edit_while_prompted() {
    rm -f "$root/edited"
    (
        for _ in $(seq 1 200); do
            if grep -q ' prompt$' "$root/prompt/prompts.log" 2>/dev/null; then
                nmcli connection modify "$1" ipv4.dns-search edited.example connection.zone trusted \
                    802-3-ethernet.mtu 1400 && date +%s.%N >"$root/edited"
                exit 0
            fi
            sleep 0.05
        done
    ) &
    editor_pid=$!
}

# Succeeds when the edit came between the prompt and its answer.
edited_while_prompted() {
    [ -f "$root/edited" ] || { echo "     no edit was made"; return 1; }
    _answered=$(sed -n 's/^\([0-9.]*\) answered.*/\1/p' "$root/prompt/prompts.log" | head -n 1)
    awk -v edited="$(cat "$root/edited")" -v answered="$_answered" 'BEGIN { exit !(answered != "" && edited < answered) }' ||
        { echo "     edited at $(cat "$root/edited"), answered at [$_answered]"; return 1; }
}

kept_edit() {
    equals "$(field "$1" ipv4.dns-search) $(field "$1" connection.zone) $(field "$1" 802-3-ethernet.mtu)" \
        "edited.example trusted 1400"
}

# --- another client's edit while polkit asks the person ---------------------
# The refused user is asked for an administrator's password; the agent
# answers after 3 s, and meanwhile nmcli changes the DNS search domains, the
# zone and the MTU of the profile.
lan1=$(nmcli -g GENERAL.CON-UUID device show lan1)
choose 2
run_as refused networkAdapterConfiguration.vbs
printf '198.51.100.31\r\n' >"$data/staticIPAddress.dat"
edit_while_prompted "$lan1"
TOLVARA_PROMPT_DELAY=3 run_as refused enableStatic.vbs
wait "$editor_pid"
editor_pid=
check "an edit while the prompt is open: the static change succeeds" equals "$(line0 enableStatic.dat)" "成功"
check "... the edit made while the prompt was open" edited_while_prompted
check "... and kept" kept_edit "$lan1"
check "... beside the new address" equals "$(field "$lan1" ipv4.addresses)" "198.51.100.31/24"

nmcli connection modify "$lan1" ipv4.dns-search "" connection.zone "" 802-3-ethernet.mtu auto
run_as refused networkAdapterConfiguration.vbs
edit_while_prompted "$lan1"
TOLVARA_PROMPT_DELAY=3 run_as refused enableDHCP.vbs
wait "$editor_pid"
editor_pid=
check "an edit while the prompt is open: the switch to DHCP succeeds" equals "$(line0 enableDHCP.dat)" "成功"
check "... the edit made while the prompt was open" edited_while_prompted
check "... and kept" kept_edit "$lan1"
check "... the profile automatic" equals "$(field "$lan1" ipv4.method)" "auto"
nmcli connection modify "$lan1" ipv4.method manual ipv4.addresses 198.51.100.10/24 ipv4.gateway 198.51.100.1 \
    ipv4.dns 198.51.100.1 ipv4.dns-search "" connection.zone "" 802-3-ethernet.mtu auto &&
    nmcli --wait 15 connection up "$lan1" >/dev/null

# --- a disconnected wired device with a profile of its own -------------------
nmcli connection add type ethernet ifname lan2 con-name tolvara-wired ipv4.method manual \
    ipv4.addresses 203.0.113.5/24 ipv6.method disabled >/dev/null
nmcli --wait 15 connection up tolvara-wired >/dev/null
nmcli device disconnect lan2 >/dev/null
wired=$(field tolvara-wired connection.uuid)
choose 3
run_as allowed networkAdapterConfiguration.vbs
run_as allowed enableDHCP.vbs
check "a disconnected device with a profile: the switch to DHCP succeeds" equals "$(line0 enableDHCP.dat)" "成功"
check "... in that profile, activated" equals "$(field "$wired" ipv4.method) $(nmcli -g GENERAL.CON-UUID device show lan2)" \
    "auto $wired"
check "... and no second profile added (one named after the device)" \
    equals "$(nmcli -g NAME connection show | grep -c -x lan2)" 0
check "... its static settings kept for the way back" \
    equals "$(sed -n 2,3p "$data/staticBeforeDHCP.dat" | tr -d '\r' | tr '\n' ' ')" "$wired 203.0.113.5/24 "

# --- a profile that never takes the default route ---------------------------
# Its lease brings no gateway; the configuration says the lease is complete
# once its address and DNS server are there, so that the tool's wait ends.
nmcli connection modify "$wired" ipv4.never-default yes && nmcli --wait 15 connection up "$wired" >/dev/null
complete=
for _ in $(seq 1 50); do
    run_as allowed networkAdapterConfiguration.vbs
    complete=$(line0 leaseComplete.dat)
    [ -z "$complete" ] || break
    sleep 0.2
done
check "never the default route: the lease is complete without a gateway" equals "$complete $(line0 gateway.dat)" "有効 "
check "... the lease's DNS server shown" equals "$(line0 primaryDNS.dat)" "203.0.113.1"

finish_checks "profile journeys"
