#!/bin/sh
# What a screen reader reads of the real window, the About box and a message
# box, over AT-SPI under Xvfb: names, roles, descriptions and enabled states.
#   accessibility_smoke.sh BUILD_DIR
# Prints one line per check and "N passed, N failed".
usage="accessibility_smoke.sh BUILD_DIR"
. "$(dirname "$0")/../lib/smoke_preamble.sh"
xvfb_pid=
end_started() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
}
. "$here/../lib/xvfb.sh"
. "$here/../lib/one_adapter_start.sh"

# One static adapter with a /24 mask: the fourth octet and both buttons enabled.
make_one_adapter_start "$root/start"
own_runtime_folder
mkdir -p "$root/broken/work/data"
echo ': writes no list' >"$root/broken/work/networkAdapterList.vbs"

start_xvfb 93 1280x800x24
unset QT_QPA_PLATFORM

# Inside one session bus, with its own accessibility bus: the window, then
# the About box opened from the menu by keyboard; then a start that fails.
dbus-run-session -- sh -c '
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    cd "$1/start" && "$2/tolvara" >"$1/tool.log" 2>&1 &
    tool=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Tolvara\$" | head -n 1)
    sleep 1
    timeout 20 /usr/bin/python3 "$3/accessible_tree.py" >"$1/window.tree"
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+h
    sleep 0.3
    xdotool key a
    timeout 10 xdotool search --sync --onlyvisible --name "^本アプリケーションについて\$" >/dev/null
    sleep 0.5
    timeout 20 /usr/bin/python3 "$3/accessible_tree.py" >"$1/about.tree"
    kill "$tool"
    cd "$1/broken" && "$2/tolvara" >"$1/broken.log" 2>&1 &
    broken=$!
    timeout 10 xdotool search --sync --onlyvisible --class "^tolvara\$" >/dev/null
    sleep 0.5
    timeout 20 /usr/bin/python3 "$3/accessible_tree.py" >"$1/error.tree"
    kill "$broken"
' sh "$root" "$build" "$here" >"$root/session.log" 2>&1

has() {
    grep -q -x -F -- "$2" "$root/$1.tree" || { echo "     not in $1.tree: $2"; return 1; }
}
# Indentation aside.
for tree in window about error; do
    [ -f "$root/$tree.tree" ] && sed -i 's/^ *//' "$root/$tree.tree"
done

check "the adapter list: described, enabled" has window "combo box|lan0 - イーサネット|設定を表示・変更するネットワークアダプタ|enabled"
check "its label names it" has window "label|ネットワークアダブタの選択：||enabled"
check "octet 1: told apart by its description, fixed" has window "combo box|192|IPアドレスの第1オクテット|disabled"
check "octet 2" has window "combo box|0|IPアドレスの第2オクテット|disabled"
check "octet 3" has window "combo box|2|IPアドレスの第3オクテット|disabled"
check "octet 4: the host part, enabled" has window "combo box|10|IPアドレスの第4オクテット|enabled"
check "変更 by its caption" has window "push button|変更|選択したIPアドレスに変更します|enabled"
check "自動取得 by its caption" has window "push button|自動取得|IPアドレスを自動取得に切り換えます|enabled"
check "the properties text after its label" has window "text|選択したネットワークアダブタのプロパティ||disabled"
check "the About box by its title" has about "dialog|本アプリケーションについて||enabled"
check "... its product name" has about "label|Tolvara||enabled"
check "... its version" has about "label|Version 1.0.0.0||enabled"
check "... its OK button" has about "push button|OK||enabled"
check "an error box is read with its text" has error \
    "alert|ファイル work/data/networkAdapterList.dat を開けません（ファイルまたはフォルダが見つかりません）||enabled"
for tree in window about error; do
    [ -f "$root/$tree.tree" ] || continue
    echo "--- $tree"
    cat "$root/$tree.tree"
done >"$root/trees"
[ "$failed" -eq 0 ] || cat "$root/trees" "$root/session.log"

finish_checks "accessibility"
