# start_x_server: starts Xvfb on a free display with a window manager and
# sets DISPLAY; returns non-zero, with a message and nothing left running,
# if either does not come up. The caller stops both with stop_x_server,
# typically from its own exit trap:
#   source scripts/xserver.sh
#   start_x_server
#   trap stop_x_server EXIT
start_x_server() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" &
    x_server_pid=$!
    local waited=0
    while [[ ! -s "$display_file" ]]; do
        sleep 0.1
        waited=$((waited + 1))
        if ((waited > 100)) || ! kill -0 "$x_server_pid" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            rm -f "$display_file"
            stop_x_server
            return 1
        fi
    done
    export DISPLAY=":$(head -n 1 "$display_file")"
    rm -f "$display_file"
    openbox --sm-disable >/dev/null 2>&1 &
    window_manager_pid=$!
    # Wait until the window manager has taken the screen.
    local managed=
    for _ in $(seq 50); do
        if wmctrl -m >/dev/null 2>&1; then
            managed=yes
            break
        fi
        kill -0 "$window_manager_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$managed" ]]; then
        echo "The window manager (openbox) did not take the screen of $DISPLAY" >&2
        stop_x_server
        return 1
    fi
    echo "X server on $DISPLAY"
}

# stop_x_server: stops what start_x_server started, and waits for those two
# processes only. Safe to call more than once.
stop_x_server() {
    local pid
    for pid in ${window_manager_pid:-} ${x_server_pid:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    window_manager_pid=
    x_server_pid=
}
