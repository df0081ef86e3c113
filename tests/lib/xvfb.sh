# Sourced by the shell tests that need a real X server: start_xvfb FIRST SIZE
# starts Xvfb on the first free display number from FIRST with a screen of
# SIZE (WxHxD), exports DISPLAY, sets xvfb_pid (the caller ends it by that
# pid) and waits up to 5 s for the server to answer.
start_xvfb() {
    _start_xvfb_number=$1
    while [ -e "/tmp/.X$_start_xvfb_number-lock" ]; do _start_xvfb_number=$((_start_xvfb_number + 1)); done
    Xvfb ":$_start_xvfb_number" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # the caller's, to end the server by
    xvfb_pid=$!
    DISPLAY=":$_start_xvfb_number"
    export DISPLAY
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
