#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them in an X server of their own
# against a loopback book site; prints the figures with their floors as a
# table and as JSON.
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
coproc site { exec python3 bench/site.py "$build/site" --log "$site_log"; }
site_pid=$site_PID
# On exit, however it comes: the site, then the X server.
trap 'kill "$site_pid" 2>/dev/null || true; stop_x_server' EXIT
read -r port <&"${site[0]}"
root="http://127.0.0.1:$port"
echo "Book site on $root"

tag() { python3 -c 'import json,sys; r=json.loads(sys.stdin.readline()); r["kind"]=sys.argv[1]; print(json.dumps(r))' "$1"; }

for run in $(seq "$runs"); do
    echo "Run $run of $runs" >&2
    "$bin/bench_startup" "$bin/bench_bare_widgets" | tag start_bare_widgets >>"$results"
    "$bin/bench_startup" "$bin/Varnelik" | tag start_reader >>"$results"
    "$bin/bench_reader" --root "$root" --module-dir "$project_dir/$build/lib/varnelik" 2>/dev/null \
        | tag reader >>"$results"
    "$bin/bench_bare_webview" --root "$root" 2>/dev/null | tag bare_webview >>"$results"
done

python3 bench/report.py "$results" "$build/summary.json"
