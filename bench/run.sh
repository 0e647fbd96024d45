#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them in an X server of their own
# against a loopback book site; prints the figures with their floors and
# the web browsers measured beside the reader (Chromium in app mode and
# WebKitGTK's MiniBrowser, each with a throwaway profile) as tables and as
# JSON. With BENCH_CPUS=0,1 every program runs pinned to those cores.
#
# With BENCH_DEBIAN13_ROOT=ROOT (the Debian 13 root that
# scripts/debian13-root.sh makes, Qt 6.8), this checkout is also built in
# that root, against its Qt, into build-debian13/, and those programs run
# from here through chroot, against the same X server, site and browsers:
# in every run each program of one build right beside the same program of
# the other, taking turns at going first. The root's mounts are made in a
# mount namespace of this script's own and go when it ends.
#   bench/run.sh [RUNS]      (default 5)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
debian13_root=${BENCH_DEBIAN13_ROOT:-}
if [[ -n "$debian13_root" && -z "${VARNELIK_BENCH_OWN_MOUNTS:-}" ]]; then
    VARNELIK_BENCH_OWN_MOUNTS=1 exec unshare --mount --propagation private -- "$0" "$@"
fi
cd "$project_dir"
runs=${1:-5}

scripts/install-deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench

build=build/bench
bin=$build/bin
results=$build/results.jsonl
: >"$results"

builds=(debian12)
if [[ -n "$debian13_root" ]]; then
    debian13_root=$(cd "$debian13_root" && pwd)
    if ! grep -qs '^13' "$debian13_root/etc/debian_version"; then
        echo "bench: $debian13_root is not a Debian 13 root (no 13 in its etc/debian_version)" >&2
        exit 1
    fi
    # What the engine needs of a system, and this checkout at its own path
    # with build-debian13/ as its build/, as scripts/debian13-root.sh has them.
    mkdir -p build-debian13 "$debian13_root$project_dir"
    mount -t proc proc "$debian13_root/proc"
    mount --bind /dev "$debian13_root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$debian13_root/dev/pts"
    mount -t tmpfs -o mode=1777 tmpfs "$debian13_root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$debian13_root/tmp"
    mount --bind "$project_dir" "$debian13_root$project_dir"
    mount --bind "$project_dir/build-debian13" "$debian13_root$project_dir/build"
    echo "Building the benchmarks in $debian13_root (Debian 13) into build-debian13/bench"
    chroot "$debian13_root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        bash -c 'cd "$0" && scripts/install-deps.sh bench-build && cmake --preset bench >/dev/null \
            && cmake --build --preset bench' "$project_dir"
    builds+=(debian13)
fi

# CMD: the command that starts PROGRAM of BUILD (its binary in the root for
# Debian 13, by chroot's full path, as bench_startup runs no shell; chroot
# execs it, so the process id is the program's).
program() {  # BUILD PROGRAM
    if [[ $1 == debian13 ]]; then
        cmd=("$(command -v chroot)" "$debian13_root" "$project_dir/$bin/$2")
    else
        cmd=("$bin/$2")
    fi
}

source scripts/xserver.sh
start_x_server

# The site stops by itself when this script ends.
site_log=$build/site-requests.log
: >"$site_log"
marks=$build/site-marks.jsonl
: >"$marks"
coproc site { exec python3 bench/site.py "$build/site" --log "$site_log" --marks "$marks"; }
site_pid=$site_PID
profiles=$(mktemp -d)
# On exit, however it comes: the site, the profiles, the X server.
trap 'kill "$site_pid" 2>/dev/null || true; rm -rf "$profiles"; stop_x_server' EXIT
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

tag() {  # KIND [BUILD]: the record on stdin, with its kind and the build it measured
    python3 -c 'import json,sys
r=json.loads(sys.stdin.readline()); r["kind"]=sys.argv[1]
if len(sys.argv) > 2: r["build"]=sys.argv[2]
print(json.dumps(r))' "$@"
}

# PROGRAM started and watched from outside by this machine's bench_startup,
# whichever build it is of; errors go to that build's log.
startup() {  # KIND PROGRAM BUILD
    program "$3" "$2"
    "${pin[@]}" "$bin/bench_startup" "${cmd[@]}" 2>>"$build/stderr-$3.log" | tag "$1" "$3" >>"$results"
}

# PROGRAM of BUILD driving the chapters itself.
pages() {  # KIND PROGRAM BUILD ARGS...
    local kind=$1 b=$3
    program "$b" "$2"
    shift 3
    "${pin[@]}" "${cmd[@]}" --root "$root" "$@" 2>>"$build/stderr-$b.log" | tag "$kind" "$b" >>"$results"
}

for b in "${builds[@]}"; do : >"$build/stderr-$b.log"; done
for run in $(seq "$runs"); do
    echo "Run $run of $runs" >&2
    # The machine's load as the run starts (1, 5 and 15 minutes).
    read -r one five fifteen _ </proc/loadavg
    echo "{\"kind\": \"load\", \"run\": $run, \"load_1\": $one, \"load_5\": $five, \"load_15\": $fifteen}" \
        >>"$results"
    order=("${builds[@]}")
    ((run % 2 == 0 && ${#builds[@]} > 1)) && order=("${builds[1]}" "${builds[0]}")
    for b in "${order[@]}"; do startup start_bare_widgets bench_bare_widgets "$b"; done
    for b in "${order[@]}"; do startup start_reader Varnelik "$b"; done
    for b in "${order[@]}"; do startup start_reader_linked bench_reader_linked "$b"; done
    # Only its mapping counts: its OpenGL window cannot always be read back.
    for b in "${order[@]}"; do startup start_bare_webview bench_bare_webview "$b" || true; done
    # The engine module is found beside the benchmark as beside the program.
    for b in "${order[@]}"; do
        pages reader bench_reader "$b" --long-read 200 || echo "reader ($b): run incomplete" >&2
    done
    for b in "${order[@]}"; do pages bare_webview bench_bare_webview "$b"; done
    peer chromium /usr/bin/chromium --app="$root/peer.html" --user-data-dir=@PROFILE@ "${chromium_flags[@]}"
    peer minibrowser "$minibrowser" "$root/peer.html"
done

python3 bench/report.py "$results" "$build/summary.json"
