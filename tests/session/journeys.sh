# The journeys of a person at a Debian 13 desktop: sourced by
# tests/session/on_this_machine.sh after booted_root.sh, on a booted machine
# with the tool's package installed. Each journey is a function journey_NAME, run as
# session.NAME; each says what it found wrong on standard error and returns
# non-zero.
#
# The adapter is one end of a veth pair in the root; the other end is in a
# network namespace of its own (the "link"), where dnsmasq hands out
# leases with a gateway and a DNS server. NetworkManager makes Debian's
# automatic "Wired connection 1" profile for it, as for a cable plugged in.

# The journey under way (session.NAME), set by tools/test-session.sh.
current_journey=

ADAPTER=tv0
LINK_END=tv0-link
LINK_NET=192.0.2
# The address the link's host itself holds: a static change to it must be
# refused with its hardware address named.
LINK_HOST=$LINK_NET.1
LEASES_FROM=$LINK_NET.100
LEASES_TO=$LINK_NET.149
DRIVERS=/usr/local/lib/tolvara-session

journey_failed() {
    echo "session.$current_journey: $*" >&2
    return 1
}

make_link() {
    in_root sh -c '
        ip netns add link &&
        ip link add "$1" type veth peer name "$2" &&
        ip link set "$2" netns link &&
        ip -n link link set lo up &&
        ip -n link address add "$3/24" dev "$2" &&
        ip -n link link set "$2" up &&
        ip link set "$1" up' sh "$ADAPTER" "$LINK_END" "$LINK_HOST" || session_die "cannot make the link"
    start_dhcp_server
    for _make_link_try in $(seq 1 300); do
        adapter_on_lease && return 0
        sleep 0.1
    done
    in_root journalctl -u NetworkManager --no-pager -n 30 >&2
    session_die "$ADAPTER got no lease from the link within 30 s"
}

start_dhcp_server() {
    in_root ip netns exec link dnsmasq --port=0 --no-resolv --bind-interfaces --interface="$LINK_END" \
        --dhcp-range="$LEASES_FROM,$LEASES_TO,255.255.255.0,10m" --dhcp-option=option:router,"$LINK_HOST" \
        --dhcp-option=option:dns-server,"$LINK_HOST" --dhcp-leasefile=/run/tolvara-link.leases \
        --pid-file=/run/tolvara-link-dnsmasq.pid --user=nobody --group=nogroup ||
        session_die "cannot start the link's DHCP server"
}

stop_dhcp_server() {
    in_root sh -c 'read -r pid </run/tolvara-link-dnsmasq.pid && kill "$pid"'
}

# The adapter's IPv4 addresses as the kernel has them (ADDRESS/PREFIX, one a line).
adapter_addresses() {
    in_root ip -4 -o address show dev "$ADAPTER" | awk '{ print $4 }'
}

adapter_on_lease() {
    adapter_addresses | grep -q "^$LINK_NET\.1[0-4][0-9]/24$"
}

# ipv4.method of the profile the adapter runs, as NetworkManager holds it.
adapter_method() {
    in_root sh -c 'uuid=$(nmcli -g GENERAL.CON-UUID device show "$1") && nmcli -g ipv4.method connection show "$uuid"' \
        sh "$ADAPTER"
}

# ipv4.method of that profile in its file on disk (empty when it was never saved).
adapter_saved_method() {
    in_root sh -c 'uuid=$(nmcli -g GENERAL.CON-UUID device show "$1") &&
        file=$(grep -l -x "uuid=$uuid" /etc/NetworkManager/system-connections/*.nmconnection) &&
        sed -n "/^\[ipv4\]/,/^\[/ s/^method=//p" "$file"' sh "$ADAPTER"
}

# The desktop a person logs in to, in USER's session: an X server and the
# accessibility bus turned on, as a screen reader turns it on, under the
# user's service manager with the session's locale in its environment.
start_desktop() {
    in_session "$1" '
        systemctl --user set-environment DISPLAY=:7 LANG='"$2"' &&
        systemd-run --user --quiet --collect --unit=session-xvfb Xvfb :7 -nolisten tcp -screen 0 1280x800x24 &&
        for try in $(seq 1 100); do [ -S /tmp/.X11-unix/X7 ] && break; sleep 0.1; done &&
        busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true' ||
        session_die "cannot start $1's desktop"
}

# As a desktop starts an application from its entry: the Exec line of the
# installed entry, as a unit of the user's service manager, no terminal.
# The person then picks the adapter in the list.
launch_from_menu() {
    _launch_count=$((${_launch_count:-0} + 1))
    in_session "$1" '
        exec_line=$(sed -n "s/^Exec=//p" /usr/share/applications/tolvara.desktop | head -n 1)
        case $exec_line in
            "" | *[!a-z/]*) echo "the desktop entry runs \"$exec_line\", not a plain command"; exit 1 ;;
        esac
        systemd-run --user --quiet --collect --unit=app-tolvara-'"$_launch_count"' "$exec_line" &&
        DISPLAY=:7 python3 '"$DRIVERS"'/window_driver.py ready 30 &&
        DISPLAY=:7 python3 '"$DRIVERS"'/window_driver.py adapter '"$ADAPTER"'' ||
        journey_failed "the window did not come up showing $ADAPTER"
}

close_tool() {
    in_session "$1" 'systemctl --user stop "app-tolvara-'"$_launch_count"'.service" 2>/dev/null; true'
}

# window_driver.py COMMAND... in USER's session.
in_window() {
    _in_window_user=$1
    shift
    in_session "$_in_window_user" "DISPLAY=:7 python3 $DRIVERS/window_driver.py $*" 90
}

# The outcome box's title and text, after it was dismissed.
outcome() {
    in_window "$1" box "${2:-60}"
}

expect_outcome() {
    _expect_outcome=$(outcome "$1" "${3:-60}") || { journey_failed "no outcome box"; return 1; }
    [ "$_expect_outcome" = "$2" ] || journey_failed "the box said \"$_expect_outcome\", not \"$2\""
}

# The tool's lines in USER's journal since the moment SINCE (seconds).
tool_journal() {
    in_session "$1" "journalctl --user -t tolvara --since @$2 -o cat --no-pager"
}

journal_says() {
    _journal_says=$(tool_journal "$1" "$2")
    printf '%s\n' "$_journal_says" | grep -q -F -- "$3" ||
        journey_failed "journalctl --user -t tolvara has no line with \"$3\"; it has: $_journal_says"
}

expect_addresses() {
    _expect_addresses=$(adapter_addresses | tr '\n' ' ')
    [ "$_expect_addresses" = "$1 " ] || journey_failed "$ADAPTER has ${_expect_addresses:-no address}, not $1"
}

expect_method() {
    _expect_method=$(adapter_method)
    [ "$_expect_method" = "$1" ] || journey_failed "the profile's ipv4.method is $_expect_method, not $1"
}

# The method, and the same in the profile's file: the change was saved.
expect_saved_method() {
    expect_method "$1" || return 1
    _expect_saved_method=$(adapter_saved_method)
    [ "$_expect_saved_method" = "$1" ] ||
        journey_failed "the profile's file says method=${_expect_saved_method:-(nothing)}, not $1"
}

expect_lease() {
    for _expect_lease_try in $(seq 1 50); do
        adapter_on_lease && [ "$(adapter_addresses | wc -l)" = 1 ] && return 0
        sleep 0.1
    done
    journey_failed "$ADAPTER is not on a lease alone: $(adapter_addresses | tr '\n' ' ')"
}

# While STEP [ARGUMENT...] runs, agent_driver.py answers the polkit agent
# of USER's session (its window asks for an administrator's password) with
# RESPONSES (words separated by spaces), and ends when the step has; its
# log is left in agent_log.
answering() {
    _answering_user=$1
    _answering_responses=$2
    shift 2
    in_session "$_answering_user" "
        rm -f agent.log
        DISPLAY=:7 setsid python3 $DRIVERS/agent_driver.py admin-password $_answering_responses >agent.log 2>&1 &
        echo \$! >agent-driver.pid" || session_die "cannot start answering the agent"
    "$@"
    _answering_status=$?
    agent_log=$(in_session "$_answering_user" 'read -r pid <agent-driver.pid && kill "$pid"; rm -f agent-driver.pid; cat agent.log')
    return "$_answering_status"
}

expect_asked() {
    _expect_asked=$(printf '%s\n' "$agent_log" | grep -c '^asked ')
    [ "$_expect_asked" = "$1" ] || { journey_failed "the agent asked $_expect_asked times, not $1: $agent_log"; return 1; }
    echo "session.$current_journey: asked for a password $_expect_asked times"
}

# USER sets the host part HOST and presses 変更; the box says OUTCOME.
change_host_part() {
    in_window "$1" octet 4 "$2" && in_window "$1" press 変更 && expect_outcome "$1" "$3" 120
}

# USER presses 自動取得; the box says OUTCOME.
switch_to_dhcp() {
    in_window "$1" press 自動取得 && expect_outcome "$1" "$2" 120
}

CHANGED=$(printf '情報\t指定のIPアドレスに変更しました。')
NOT_CHANGED=$(printf 'エラー\t指定のIPアドレスに変更できませんでした。')
SWITCHED=$(printf '情報\tIPアドレスを自動取得に切り換えました。')
NO_LEASE=$(printf '警告\tDHCPサーバーから時間内にゲートウェイとDNSサーバーが割り当てられませんでした。元のIPアドレスに戻しました。')

# ---- A member of netdev, in the Japanese locale: never asked.

journey_netdev_static_change() {
    change_host_part alice 150 "$CHANGED" || return 1
    expect_addresses "$LINK_NET.150/24" && expect_saved_method manual
}

journey_netdev_dhcp_switch() {
    switch_to_dhcp alice "$SWITCHED" || return 1
    expect_saved_method auto && expect_lease
}

journey_netdev_address_held() {
    since=$(date +%s)
    link_mac=$(in_root ip -n link -br link show dev "$LINK_END" | awk '{ print $3 }')
    change_host_part alice 1 "$NOT_CHANGED" || return 1
    expect_method auto && expect_lease &&
        journal_says alice "$since" "$LINK_HOST is held by another host on $ADAPTER (hardware address $link_mac)"
}

# ---- A user in no such group, in C.UTF-8: asked for an administrator's
# password by the session's agent, each time a process asks.

journey_asked_static_change() {
    answering bob password change_host_part bob 151 "$CHANGED" || return 1
    expect_addresses "$LINK_NET.151/24" && expect_saved_method manual && expect_asked 1
}

journey_asked_wrong_password() {
    since=$(date +%s)
    answering bob "wrong cancel" change_host_part bob 152 "$NOT_CHANGED" || return 1
    expect_addresses "$LINK_NET.151/24" && expect_method manual && expect_asked 2 &&
        journal_says bob "$since" "not authorised"
}

journey_asked_no_lease_restores() {
    stop_dhcp_server
    answering bob "password password" switch_to_dhcp bob "$NO_LEASE"
    _no_lease_status=$?
    start_dhcp_server
    [ "$_no_lease_status" = 0 ] || return 1
    expect_addresses "$LINK_NET.151/24" && expect_method manual && expect_asked 2
}

journey_asked_dhcp_switch() {
    answering bob password switch_to_dhcp bob "$SWITCHED" || return 1
    expect_saved_method auto && expect_lease && expect_asked 1
}

journey_asked_cancelled() {
    since=$(date +%s)
    answering bob cancel change_host_part bob 153 "$NOT_CHANGED" || return 1
    expect_method auto && expect_lease && expect_asked 1 && journal_says bob "$since" "not authorised"
}

# The adapter with no profile at all: the one it ran is deleted (NetworkManager
# then makes no automatic one again), and the window started anew.
journey_asked_no_profile() {
    in_root sh -c 'uuid=$(nmcli -g GENERAL.CON-UUID device show "$1") && nmcli connection delete "$uuid" >/dev/null' \
        sh "$ADAPTER" || { journey_failed "cannot delete the profile of $ADAPTER"; return 1; }
    for _no_profile_try in $(seq 1 50); do
        [ -z "$(in_root nmcli -g GENERAL.CON-UUID device show "$ADAPTER")" ] && break
        sleep 0.1
    done
    close_tool bob
    launch_from_menu bob || return 1
    answering bob password switch_to_dhcp bob "$SWITCHED" || return 1
    _no_profile_name=$(in_root nmcli -g GENERAL.CONNECTION device show "$ADAPTER")
    [ "$_no_profile_name" = "$ADAPTER" ] ||
        { journey_failed "the adapter runs \"$_no_profile_name\", not a profile named after it"; return 1; }
    expect_saved_method auto && expect_lease && expect_asked 1
}

# ---- An administrator, in sudo: never asked.

journey_sudo_static_change() {
    change_host_part admin 154 "$CHANGED" || return 1
    expect_addresses "$LINK_NET.154/24" && expect_saved_method manual
}

journey_sudo_dhcp_switch() {
    switch_to_dhcp admin "$SWITCHED" || return 1
    expect_saved_method auto && expect_lease
}

# The journeys of each user, in the order they run (tools/test-session.sh).
# shellcheck disable=SC2034
NETDEV_JOURNEYS="netdev_static_change netdev_dhcp_switch netdev_address_held"
# shellcheck disable=SC2034
ASKED_JOURNEYS="asked_static_change asked_wrong_password asked_no_lease_restores asked_dhcp_switch \
asked_cancelled asked_no_profile"
# shellcheck disable=SC2034
SUDO_JOURNEYS="sudo_static_change sudo_dhcp_switch"
