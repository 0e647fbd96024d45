#!/usr/bin/env bash
# A Debian 13 root (Qt 6.8) made with debootstrap from Debian's packages, for
# building and testing this checkout on the Qt that Debian 13 ships, beside
# the machine's own Debian 12.
#   scripts/debian13-root.sh prepare
#       makes the root, or reuses it when it is complete, and installs the
#       packages of scripts/install-deps.sh test (and bench, when asked) in it
#   scripts/debian13-root.sh run [--own-network] [--] COMMAND...
#       runs COMMAND in the root as root, with this checkout at its own path
#       and its build/ folder taken from build-debian13/ (so that the two
#       Qts never share a build tree); --own-network gives it a network
#       namespace of its own with loopback up, so no port it opens can
#       collide with one on the machine
# The root is at $VARNELIK_DEBIAN13_ROOT (default /var/tmp/varnelik-debian13),
# outside the checkout, and stays there for the next run. The packages come
# from $VARNELIK_DEBIAN13_MIRROR, by default the Debian mirror that the
# machine's own apt sources name. Needs root (debootstrap, chroot and mounts):
# run as another user, it runs itself again through sudo.
# Extra package groups for `prepare`: VARNELIK_DEBIAN13_GROUPS (default "test").
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

root=${VARNELIK_DEBIAN13_ROOT:-/var/tmp/varnelik-debian13}
suite=trixie
ready_mark=.varnelik-root-ready

step() { echo "== debian13-root: $*"; }
fail() {
    echo "debian13-root: $*" >&2
    exit 1
}

# debootstrap, chroot and the mounts need root: through sudo when not root.
need_root() {
    [[ $(id -u) -eq 0 ]] && return
    if command -v sudo >/dev/null; then
        exec sudo --preserve-env=VARNELIK_DEBIAN13_ROOT,VARNELIK_DEBIAN13_MIRROR,VARNELIK_DEBIAN13_GROUPS,DISPLAY \
            "$0" "$@"
    fi
    fail "must run as root (debootstrap, chroot and mounts), and sudo is not there"
}

# The Debian mirror of the machine's own apt sources (deb822 or one-line form).
machine_mirror() {
    local file uri
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -r "$file" ]] || continue
        uri=$(awk '/^URIs:/ { print $2; exit }' "$file")
        if [[ "$uri" == */debian && -n "$uri" ]]; then
            echo "$uri"
            return
        fi
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r "$file" ]] || continue
        uri=$(awk '$1 == "deb" && $2 ~ /\/debian$/ { print $2; exit }' "$file")
        if [[ -n "$uri" ]]; then
            echo "$uri"
            return
        fi
    done
}

# Runs "$@" in a mount namespace of its own, with the root's /proc, /dev,
# /tmp and this checkout mounted; they all go when the command ends.
in_root() {
    local own_network=$1
    shift
    local unshare_args=(--mount --propagation private)
    [[ "$own_network" == yes ]] && unshare_args+=(--net)
    mkdir -p "$project_dir/build-debian13" "$project_dir/build"
    unshare "${unshare_args[@]}" bash -c '
        set -e
        root=$1 project=$2 own_network=$3
        shift 3
        if [[ "$own_network" == yes ]]; then
            ip link set lo up
        fi
        mount -t proc proc "$root/proc"
        mount --bind /dev "$root/dev"
        mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        # After /tmp: a checkout may live there.
        mkdir -p "$root$project"
        mount --bind "$project" "$root$project"
        mount --bind "$project/build-debian13" "$root$project/build"
        cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
        exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
            DISPLAY="${DISPLAY:-}" bash -c "cd \"\$0\" && exec \"\$@\"" "$project" "$@"
    ' in-root "$root" "$project_dir" "$own_network" "$@"
}

make_root() {
    local mirror=${VARNELIK_DEBIAN13_MIRROR:-$(machine_mirror)}
    [[ -n "$mirror" ]] || fail "no Debian mirror in /etc/apt/sources*; set VARNELIK_DEBIAN13_MIRROR"
    step "making the root in $root from $mirror ($suite, minbase; a few minutes)"
    "$project_dir/scripts/install-deps.sh" debian13
    local partial="$root.partial"
    rm -rf --one-file-system "$partial"
    if ! debootstrap --variant=minbase "$suite" "$partial" "$mirror" >"$partial.log" 2>&1; then
        tail -n 20 "$partial.log" >&2
        fail "debootstrap could not make a $suite root from $mirror (log: $partial.log)"
    fi
    rm -f "$partial.log"
    rmdir "$root" 2>/dev/null || true
    mv "$partial" "$root"
}

prepare() {
    need_root prepare "$@"
    if [[ -f "$root/$ready_mark" ]]; then
        step "reusing the root in $root"
    elif [[ -x "$root/usr/bin/apt-get" && -f "$root/etc/debian_version" ]]; then
        step "completing the root in $root"
    elif [[ -e "$root" ]] && ! rmdir "$root" 2>/dev/null; then
        fail "$root is there but holds no Debian root; remove it, or set VARNELIK_DEBIAN13_ROOT elsewhere"
    else
        make_root
    fi
    local groups=${VARNELIK_DEBIAN13_GROUPS:-test}
    step "installing what scripts/install-deps.sh $groups needs in the root (nothing when it is there)"
    # shellcheck disable=SC2086 # the groups are words
    if ! in_root no env DEBIAN_FRONTEND=noninteractive scripts/install-deps.sh $groups; then
        fail "the packages could not be installed in $root"
    fi
    local qt
    qt=$(chroot "$root" dpkg-query -W -f='${Version}' qt6-webengine-dev 2>/dev/null) \
        || fail "the root in $root has no Qt WebEngine"
    echo "qt6-webengine-dev $qt" >"$root/$ready_mark"
    step "the root in $root is ready: qt6-webengine-dev $qt"
}

run() {
    need_root run "$@"
    [[ -f "$root/$ready_mark" ]] || fail "no ready root in $root; run: $0 prepare"
    local own_network=no
    while (($#)); do
        case "$1" in
            --own-network) own_network=yes; shift ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    (($#)) || fail "run: no command given"
    in_root "$own_network" "$@"
}

case "${1:-}" in
    prepare) shift; prepare "$@" ;;
    run) shift; run "$@" ;;
    *) echo "usage: $0 prepare | run [--own-network] [--] COMMAND..." >&2; exit 2 ;;
esac
