# start_x_server: starts Xvfb on a free display with a window manager, sets
# DISPLAY, and stops both when the calling script exits.
start_x_server() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" &
    x_server_pid=$!
    trap 'stop_x_server' EXIT
    local waited=0
    while [[ ! -s "$display_file" ]]; do
        sleep 0.1
        waited=$((waited + 1))
        if ((waited > 100)) || ! kill -0 "$x_server_pid" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            exit 1
        fi
    done
    export DISPLAY=":$(head -n 1 "$display_file")"
    rm -f "$display_file"
    openbox --sm-disable >/dev/null 2>&1 &
    window_manager_pid=$!
    # Wait until the window manager has taken the screen.
    for _ in $(seq 50); do
        wmctrl -m >/dev/null 2>&1 && break
        sleep 0.1
    done
    echo "X server on $DISPLAY"
}

stop_x_server() {
    [[ -n "${window_manager_pid:-}" ]] && kill "$window_manager_pid" 2>/dev/null || true
    [[ -n "${x_server_pid:-}" ]] && kill "$x_server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
