#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the two Debian packages in a configured and built build folder (default: build)
# and checks them as a packager would: exchange-bias-run (runner, plotting command, man
# pages, guides) and exchange-bias (the window program and its desktop files, depending on
# the first). Per package: the files it must hold and must not, control fields and
# version, binaries without RUNPATH and stripped, lintian; the runner's package with no
# GUI library in its Depends or its programs' libraries; clean desktop and AppStream
# data; the unpacked programs answering --version, the runner alone doing a study
# without window.png and with the window program beside it doing one with it; and, as
# root where neither package is installed yet, both installed and removed again.
#
#   scripts/check-deb.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

readonly runner_package=exchange-bias-run window_package=exchange-bias
rm -f "$build"/${runner_package}_*.deb "$build"/${window_package}_*.deb
(cd "$build" && cpack -G DEB)
runner_debs=("$build"/${runner_package}_*.deb)
window_debs=("$build"/${window_package}_*.deb)
if [ ${#runner_debs[@]} -ne 1 ] || [ ! -f "${runner_debs[0]}" ] ||
    [ ${#window_debs[@]} -ne 1 ] || [ ! -f "${window_debs[0]}" ]; then
    echo "FAIL: cpack made not one ${runner_package}_*.deb and one ${window_package}_*.deb in $build" >&2
    exit 1
fi
runner_deb=${runner_debs[0]}
window_deb=${window_debs[0]}
echo "Checking $runner_deb and $window_deb"

# Each package unpacked alone, and both together as an installation holds them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
runner_root=$scratch/runner window_root=$scratch/window root=$scratch/both
dpkg-deb -x "$runner_deb" "$runner_root"
dpkg-deb -x "$window_deb" "$window_root"
dpkg-deb -x "$runner_deb" "$root"
dpkg-deb -x "$window_deb" "$root"

readonly id=io.github.exchangebias.ExchangeBias
readonly runner_doc=usr/share/doc/$runner_package
# expect_files ROOT FILE...: every file is in the unpacked package.
expect_files() {
    local package_root=$1
    shift
    for file in "$@"; do
        [ -f "$package_root/$file" ] || fail "$(basename "$package_root") lacks /$file"
    done
}
expect_files "$runner_root" \
    usr/bin/exchange-bias-run \
    usr/bin/exchange-bias-plot \
    usr/share/man/man1/exchange-bias-run.1.gz \
    usr/share/man/man1/exchange-bias-plot.1.gz \
    $runner_doc/copyright \
    $runner_doc/changelog.gz \
    $runner_doc/README.md \
    $runner_doc/docs/physics.md \
    $runner_doc/docs/cluster.md \
    $runner_doc/docs/mean-loops-by-dilution.png \
    $runner_doc/docs/dilution-scan.png
expect_files "$window_root" \
    usr/bin/exchange-bias \
    usr/share/applications/$id.desktop \
    usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/icons/hicolor/48x48/apps/$id.png \
    usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/man/man1/exchange-bias.1.gz \
    usr/share/doc/$window_package/copyright \
    usr/share/doc/$window_package/changelog.gz
# Nothing of the window's in the runner's package, no file in both.
for file in usr/bin/exchange-bias usr/share/applications usr/share/metainfo usr/share/icons \
    usr/share/man/man1/exchange-bias.1.gz; do
    [ ! -e "$runner_root/$file" ] || fail "$runner_package holds /$file"
done
shared=$(comm -12 <(cd "$runner_root" && find . -type f | sort) <(cd "$window_root" && find . -type f | sort))
[ -z "$shared" ] || fail "files in both packages: $shared"

field() { dpkg-deb --field "$1" "$2"; }
# One version everywhere: the packages (the project's), the changelog, the metainfo and
# every program's --version.
version=$(field "$runner_deb" Version)
[ "$(field "$window_deb" Version)" = "$version" ] ||
    fail "the packages' versions differ: $version and $(field "$window_deb" Version)"
changelog_version=$(dpkg-parsechangelog -l docs/changelog -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "docs/changelog is at $changelog_version, the packages at $version"
grep -q "<release version=\"$version\"" "$window_root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release $version"
for deb in "$runner_deb" "$window_deb"; do
    package=$(field "$deb" Package)
    [ "$(field "$deb" Section)" = science ] || fail "$package: Section is '$(field "$deb" Section)', not science"
    [[ "$(field "$deb" Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] ||
        fail "$package: Maintainer '$(field "$deb" Maintainer)' is not 'Name <address>'"
    [ -n "$(field "$deb" Description)" ] || fail "$package: no Description"
    depends=$(field "$deb" Depends)
    # shlibdeps found the libraries the programs link.
    for library in libc6 libstdc++6; do
        grep -q "\b$library\b" <<<"$depends" || fail "$package: Depends lacks $library: $depends"
    done
done
[ "$(field "$runner_deb" Description | head -1)" != "$(field "$window_deb" Description | head -1)" ] ||
    fail "both packages have the same summary"
runner_depends=$(field "$runner_deb" Depends)
grep -q "\bpython3\b" <<<"$runner_depends" || fail "$runner_package: Depends lacks python3: $runner_depends"
field "$runner_deb" Recommends | grep -q "python3-matplotlib" || fail "$runner_package: Recommends lacks python3-matplotlib"
field "$runner_deb" Recommends | grep -q "python3-numpy" || fail "$runner_package: Recommends lacks python3-numpy"
field "$window_deb" Depends | grep -q "\b$runner_package (= $version)" ||
    fail "$window_package does not depend on $runner_package (= $version): $(field "$window_deb" Depends)"
field "$window_deb" Depends | grep -q "\blibqt6widgets6\b" || fail "$window_package: Depends lacks libqt6widgets6"

# The runner's package starts where no GUI library is installed: none in its Depends,
# none loaded by its programs.
readonly gui_packages='libqt6[a-z0-9]*|libx11-[0-9]+|libxcb[a-z0-9-]*|libegl[0-9]+|libglx[0-9]+|libopengl[0-9]+|libgl[0-9]+'
if grep -Eo "\b($gui_packages)\b" <<<"$runner_depends"; then
    fail "$runner_package depends on a GUI library: $runner_depends"
fi
for program in "$runner_root"/usr/bin/*; do
    file "$program" | grep -q ELF || continue
    if ldd "$program" | grep -E '^\s*lib(Qt6[A-Za-z]*|X11|xcb|EGL|GLX|OpenGL|GL)\.so'; then
        fail "$(basename "$program") loads a GUI library"
    fi
done

# Every image a shipped document shows is shipped beside it.
for document in "$runner_root/$runner_doc/README.md" "$runner_root/$runner_doc"/docs/*.md; do
    for picture in $(grep -o '](\([^()]*\.png\))' "$document" | sed 's/^](//; s/)$//'); do
        [ -f "$(dirname "$document")/$picture" ] || fail "$(basename "$document") shows $picture, not in the package"
    done
done
# The installed guides send package users to the installed commands, never to a build
# folder or the source tree's scripts.
if grep -nE '\./build/|scripts/' "$runner_root/$runner_doc"/docs/*.md; then
    fail "an installed guide names ./build/ or scripts/"
fi

for program in "$root"/usr/bin/*; do
    # exchange-bias-plot is a Python script.
    file "$program" | grep -q ELF || continue
    if readelf -d "$program" | grep -Eq 'RPATH|RUNPATH'; then
        fail "$(basename "$program") carries an RPATH/RUNPATH"
    fi
    file "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped"
done

for page in "$root"/usr/share/man/man1/*.1.gz; do
    [ -f "$page" ] || continue
    man -l "$page" >/dev/null 2>&1 || fail "man cannot format $(basename "$page")"
done

lintian --fail-on error,warning "$runner_deb" "$window_deb" || fail "lintian"

desktop_report=$(desktop-file-validate "$window_root/usr/share/applications/$id.desktop" 2>&1) ||
    fail "desktop-file-validate failed"
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"
appstreamcli validate-tree --no-net --strict "$window_root" || fail "appstreamcli validate-tree"

# The unpacked programs, run from the temporary roots with the system's libraries.
# The window program must answer without a display.
[ "$(QT_QPA_PLATFORM=none "$root/usr/bin/exchange-bias" --version)" = "exchange-bias $version" ] ||
    fail "exchange-bias --version without a display is not $version"
[ "$("$root/usr/bin/exchange-bias-plot" --version)" = "exchange-bias-plot $version" ] ||
    fail "exchange-bias-plot --version is not $version"
run_version=$("$runner_root/usr/bin/exchange-bias-run" --version) || fail "exchange-bias-run --version"
echo "$run_version"
[ "$run_version" = "exchange-bias-run $version" ] ||
    fail "exchange-bias-run --version is '$run_version', not $version"
work=$(mktemp -d -p "$scratch")
# The runner alone: every file but window.png, and one line saying why (PATH leads to no
# installed window program either).
(cd "$work" && PATH=/nonexistent "$runner_root/usr/bin/exchange-bias-run" --size 10 --steps 20 \
    --seed 1 --out alone >/dev/null 2>alone.err) || fail "exchange-bias-run alone: a short study"
[ -s "$work/alone/summary.json" ] && [ ! -e "$work/alone/window.png" ] &&
    [ "$(wc -l <"$work/alone.err")" -eq 1 ] && grep -q "window.png not written" "$work/alone.err" ||
    fail "exchange-bias-run alone: $(cat "$work/alone.err")"
# Beside the window program: window.png as well.
(cd "$work" && PATH=/nonexistent "$root/usr/bin/exchange-bias-run" --size 10 --steps 20 \
    --seed 1 --realizations 2 --out study >/dev/null) || fail "exchange-bias-run: a short study"
[ -s "$work/study/window.png" ] || fail "exchange-bias-run beside exchange-bias wrote no window.png"
# The plotting command on a study's files, where the system has what it recommends.
if /usr/bin/python3 -c "import matplotlib, numpy" 2>/dev/null; then
    (cd "$work" && "$root/usr/bin/exchange-bias-plot" loops study -o loops.png &&
        "$root/usr/bin/exchange-bias-plot" map study/maps/spins-hmin.npy -o map.svg) ||
        fail "exchange-bias-plot on a study"
fi

# Installed and removed by dpkg, as root, where neither package is installed yet: the
# window's package needs the runner's, and removing both leaves none of their files.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
if [ "$(id -u)" -ne 0 ] || installed $runner_package || installed $window_package; then
    echo "Not installing: needs root and neither package installed"
else
    trap 'dpkg --purge $window_package $runner_package >/dev/null 2>&1; rm -rf "$scratch"' EXIT
    if dpkg -i "$window_deb" >/dev/null 2>&1; then
        fail "$window_package installed without $runner_package"
    fi
    dpkg --purge $window_package >/dev/null 2>&1 || true
    dpkg -i "$runner_deb" "$window_deb" >"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg -i: $(cat "$scratch/dpkg.log")"
    [ "$(/usr/bin/exchange-bias-run --version)" = "exchange-bias-run $version" ] ||
        fail "the installed exchange-bias-run"
    files=$(dpkg -L $runner_package $window_package | sort -u)
    dpkg --purge $window_package $runner_package >"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg --purge: $(cat "$scratch/dpkg.log")"
    for file in $files; do
        [ ! -f "$file" ] || fail "$file is left after removing the packages"
    done
    trap 'rm -rf "$scratch"' EXIT
fi

# The Python package, in the system Python's path, imports from the unpacked tree; where
# pandas is installed it runs a small study.
site="$root/usr/lib/python3/dist-packages"
if [ -f "$site/exchange_bias/__init__.py" ]; then
    PYTHONPATH="$site" /usr/bin/python3 -c "import exchange_bias" || fail "import exchange_bias"
    if /usr/bin/python3 -c "import pandas" 2>/dev/null; then
        PYTHONPATH="$site" /usr/bin/python3 -c "
import exchange_bias as eb
result = eb.Study(size=10, steps=20, seed=1, realizations=2).run(progress=False)
assert len(result.figures) == 2" || fail "exchange_bias: a small study"
    fi
else
    fail "the package lacks the Python package in /usr/lib/python3/dist-packages/exchange_bias"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) of $runner_deb and $window_deb failed" >&2
    exit 1
fi
echo "$runner_deb and $window_deb: all checks passed"
