#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them in an X server of their own
# against a loopback book site; prints the figures with their floors and
# the web browsers measured beside the reader (Chromium in app mode and
# WebKitGTK's MiniBrowser, each with a throwaway profile) as tables and as
# JSON. With BENCH_CPUS=0,1 every program runs pinned to those cores.
#   bench/run.sh [RUNS]      (default 5)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
cd "$project_dir"
runs=${1:-5}

scripts/install-deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench

build=build/bench
bin=$build/bin
results=$build/results.jsonl
: >"$results"

source scripts/xserver.sh
start_x_server

# The site stops by itself when this script ends.
site_log=$build/site-requests.log
: >"$site_log"
marks=$build/site-marks.jsonl
: >"$marks"
coproc site { exec python3 bench/site.py "$build/site" --log "$site_log" --marks "$marks"; }
site_pid=$site_PID
# On exit, however it comes: the site, then the X server.
trap 'kill "$site_pid" 2>/dev/null || true; stop_x_server' EXIT
read -r port <&"${site[0]}"
root="http://127.0.0.1:$port"
echo "Book site on $root"

pin=()
if [[ -n "${BENCH_CPUS:-}" ]]; then
    pin=(taskset -c "$BENCH_CPUS")
    echo "Every program pinned to cores $BENCH_CPUS"
fi

minibrowser=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
chromium_flags=(--no-first-run --disable-background-networking --disable-component-update
    --disable-sync --window-size=364,480)
# Chromium cannot sandbox itself as root.
[[ $(id -u) -eq 0 ]] && chromium_flags+=(--no-sandbox)
profiles=$(mktemp -d)
trap 'kill "$site_pid" 2>/dev/null || true; rm -rf "$profiles"; stop_x_server' EXIT

peer() {  # KIND PROGRAM ARGS...: one browser on the site's list page, fresh profile
    local kind=$1
    shift
    local profile
    profile=$(mktemp -d -p "$profiles")
    XDG_DATA_HOME=$profile XDG_CACHE_HOME=$profile XDG_CONFIG_HOME=$profile \
        "${pin[@]}" "$bin/bench_peer" --marks "$marks" --size 364x480 -- "${@//@PROFILE@/$profile}" \
        2>/dev/null | tag "$kind" >>"$results" || echo "$kind: run incomplete" >&2
    rm -rf "$profile"
}

tag() { python3 -c 'import json,sys; r=json.loads(sys.stdin.readline()); r["kind"]=sys.argv[1]; print(json.dumps(r))' "$1"; }

for run in $(seq "$runs"); do
    echo "Run $run of $runs" >&2
    "${pin[@]}" "$bin/bench_startup" "$bin/bench_bare_widgets" | tag start_bare_widgets >>"$results"
    "${pin[@]}" "$bin/bench_startup" "$bin/Varnelik" | tag start_reader >>"$results"
    "${pin[@]}" "$bin/bench_startup" "$bin/bench_reader_linked" 2>/dev/null | tag start_reader_linked >>"$results"
    # Only its mapping counts: its OpenGL window cannot always be read back.
    "${pin[@]}" "$bin/bench_startup" "$bin/bench_bare_webview" 2>/dev/null | tag start_bare_webview >>"$results" || true
    # The engine module is found beside the benchmark as beside the program.
    "${pin[@]}" "$bin/bench_reader" --root "$root" --long-read 200 2>/dev/null \
        | tag reader >>"$results" || echo "reader: run incomplete" >&2
    "${pin[@]}" "$bin/bench_bare_webview" --root "$root" 2>/dev/null | tag bare_webview >>"$results"
    peer chromium /usr/bin/chromium --app="$root/peer.html" --user-data-dir=@PROFILE@ "${chromium_flags[@]}"
    peer minibrowser "$minibrowser" "$root/peer.html"
done

python3 bench/report.py "$results" "$build/summary.json"
