#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Installs only what is missing, so a second run installs nothing.
#   scripts/install-deps.sh [build|run|test|bench|bench-build|debian13|format]...
#   (default: build run test)
# bench-build: what building the benchmarks needs, without the browsers or
# the X server that running them takes (for a second Qt's root).
# debian13: what scripts/debian13-root.sh needs on the machine to make its root.
# format: the formatter that scripts/check-format.sh runs.
set -euo pipefail

build_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
    libgl-dev libxkbcommon-dev
    qt6-translations-l10n
)
run_packages=(python3)
test_packages=(xvfb xauth openbox wmctrl xdotool x11-utils python3
    binutils-mingw-w64-x86-64 icoutils librsvg2-bin desktop-file-utils appstream dpkg-dev
    libx11-dev)
test_packages+=(g++-mingw-w64-x86-64-posix python3-pefile wine64 lintian)  # Windows checks, the package
test_packages+=(at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi dbus)  # the screen-reader test
test_packages+=(poppler-utils)  # pdftotext, for the print test
bench_packages=(libx11-dev libxtst-dev)
peer_packages=(chromium libwebkit2gtk-4.1-0)  # the browsers measured beside the reader
debian13_packages=(debootstrap debian-archive-keyring iproute2 util-linux)
format_packages=(clang-format)

wanted=()
for group in "${@:-build run test}"; do
    for name in $group; do
        case "$name" in
            build) wanted+=("${build_packages[@]}") ;;
            run) wanted+=("${build_packages[@]}" "${run_packages[@]}") ;;
            test) wanted+=("${build_packages[@]}" "${test_packages[@]}") ;;
            bench) wanted+=("${build_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}"
                "${peer_packages[@]}") ;;
            bench-build) wanted+=("${build_packages[@]}" "${bench_packages[@]}") ;;
            debian13) wanted+=("${debian13_packages[@]}") ;;
            format) wanted+=("${format_packages[@]}") ;;
            *) echo "install-deps: unknown group '$name' (build, run, test, bench, bench-build, debian13, format)" >&2
                exit 2 ;;
        esac
    done
done

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "install-deps: need root or sudo to install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
