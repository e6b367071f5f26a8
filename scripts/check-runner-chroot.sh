#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's package alone in a fresh Debian root, as on a cluster node or in a
# container: debootstrap makes a minimal root of this system's Debian release in a
# scratch folder, apt installs exchange-bias-run's package there with only the
# dependencies it declares (no recommends), and the runner does a small scan in it. The
# check: neither the window's package nor any Qt or GL library came along, the runner
# loads no GUI library, it says in one line why window.png is missing, and every other
# file is byte for byte the file the build's runner writes here.
#
#   scripts/check-runner-chroot.sh [build-folder] [debian-mirror]
#
# Needs root, debootstrap and a Debian mirror (default: the one this system's apt uses
# for its release, else http://deb.debian.org/debian); takes two minutes or so, mostly
# downloading. Debian's Open MPI brings libx11-6 along for
# its hardware-locality plug-ins; the runner itself never loads it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: needs root (debootstrap and chroot)" >&2
    exit 2
fi
if ! command -v debootstrap >/dev/null; then
    echo "$0: needs debootstrap (apt-get install debootstrap)" >&2
    exit 2
fi
# shellcheck disable=SC1091
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The first archive this system's apt reads the release from (one-line or deb822 sources).
system_mirror() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v suite="$suite" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == suite) { print $2; exit } }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$suite" '
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (k = 2; k <= NF; ++k) if ($k == suite && uri != "") { print uri; exit } }
        /^$/ { uri = "" }'
}
mirror=${2:-$(system_mirror | head -1)}
mirror=${mirror:-http://deb.debian.org/debian}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -f "$build"/exchange-bias-run_*.deb "$build"/exchange-bias_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/exchange-bias-run_*.deb)

target=$(mktemp -d /var/tmp/eb-runner-root.XXXXXX)
cleanup() {
    mountpoint -q "$target/proc" && umount "$target/proc"
    rm -rf "$target"
}
trap cleanup EXIT
echo "Making a minimal Debian $suite root in $target from $mirror"
debootstrap --variant=minbase "$suite" "$target" "$mirror" >"$target.log" 2>&1 || {
    tail -20 "$target.log" >&2
    rm -f "$target.log"
    exit 1
}
rm -f "$target.log"
mount -t proc proc "$target/proc" || echo "(no /proc in the root: the runner does without)"
in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

cp "$deb" "$target/tmp/"
echo "Installing $(basename "$deb") and its dependencies"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >/dev/null || fail "apt-get install of the runner's package"

if in_root dpkg-query -W -f='${Status}' exchange-bias 2>/dev/null | grep -q "ok installed"; then
    fail "the window's package came along"
fi
gui=$(in_root dpkg-query -W -f='${Package}\n' |
    grep -E '^(libqt6|qt6-|libegl|libgl1|libglx|libopengl|libxcb-|libwayland)' || true)
[ -z "$gui" ] || fail "GUI libraries installed: $gui"
echo "X client libraries installed for Open MPI: $(in_root dpkg-query -W -f='${Package} ' | grep -oE '\blibx(11|cb)[a-z0-9-]*' | tr '\n' ' ')"
if in_root ldd /usr/bin/exchange-bias-run | grep -E '^\s*lib(Qt6[A-Za-z]*|X11|xcb|EGL|GLX|OpenGL|GL)\.so'; then
    fail "exchange-bias-run loads a GUI library"
fi

study=(--size 20 --steps 60 --seed 5 --realizations 3 --dilution 0.1,0.2)
status=0
in_root sh -c 'cd /tmp && exec exchange-bias-run "$@" --out study >summary.txt 2>errors.txt' \
    sh "${study[@]}" || status=$?
[ "$status" -eq 0 ] || fail "the study in the root ended with status $status"
errors=$(cat "$target/tmp/errors.txt")
[ "$(wc -l <"$target/tmp/errors.txt")" -eq 1 ] && grep -q "window.png not written" <<<"$errors" ||
    fail "stderr in the root: $errors"
echo "$errors"

here=$(mktemp -d)
trap 'cleanup; rm -rf "$here"' EXIT
(cd "$here" && "$build/runner/exchange-bias-run" "${study[@]}" --out study \
    >summary.txt 2>/dev/null) || fail "the study with the build's runner"
diff -r -x window.png -x journal.bin "$here/study" "$target/tmp/study" ||
    fail "the root's files differ from the build's"
cmp -s "$here/summary.txt" "$target/tmp/summary.txt" || fail "the summaries differ"
[ -z "$(find "$target/tmp/study" -name window.png)" ] || fail "a window.png in the root"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of the runner's package alone failed" >&2
    exit 1
fi
echo "exchange-bias-run alone in a minimal Debian $suite root: all checks passed"
