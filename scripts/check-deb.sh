#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in a configured and built build folder (default: build),
# unpacks it into a temporary root and checks it as a packager would: the files it
# must hold, its control fields and version, binaries without RUNPATH and stripped,
# lintian, clean desktop and AppStream data, and the unpacked programs answering
# --version and the runner doing one short realization.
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

rm -f "$build"/exchange-bias_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/exchange-bias_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made no single exchange-bias_*.deb in $build" >&2
    exit 1
fi
deb=${debs[0]}
echo "Checking $deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

readonly id=io.github.exchangebias.ExchangeBias
for file in \
    usr/bin/exchange-bias \
    usr/bin/exchange-bias-run \
    usr/bin/exchange-bias-plot \
    usr/share/applications/$id.desktop \
    usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$id.svg \
    usr/share/icons/hicolor/48x48/apps/$id.png \
    usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/man/man1/exchange-bias.1.gz \
    usr/share/man/man1/exchange-bias-run.1.gz \
    usr/share/man/man1/exchange-bias-plot.1.gz \
    usr/share/doc/exchange-bias/copyright \
    usr/share/doc/exchange-bias/changelog.gz \
    usr/share/doc/exchange-bias/README.md \
    usr/share/doc/exchange-bias/docs/physics.md \
    usr/share/doc/exchange-bias/docs/cluster.md \
    usr/share/doc/exchange-bias/docs/mean-loops-by-dilution.png \
    usr/share/doc/exchange-bias/docs/dilution-scan.png; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

field() { dpkg-deb --field "$deb" "$1"; }
# One version everywhere: the package (the project's), the changelog, the metainfo and
# every program's --version.
version=$(field Version)
changelog_version=$(dpkg-parsechangelog -l docs/changelog -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "docs/changelog is at $changelog_version, the package at $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release $version"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)', not science"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[ -n "$(field Description)" ] || fail "no Description"
field Recommends | grep -q "python3-matplotlib" || fail "Recommends lacks python3-matplotlib"
field Recommends | grep -q "python3-numpy" || fail "Recommends lacks python3-numpy"
field Depends | grep -q "\bpython3\b" || fail "Depends lacks python3: $(field Depends)"
# Every image a shipped document shows is shipped beside it.
for document in "$root"/usr/share/doc/exchange-bias/README.md "$root"/usr/share/doc/exchange-bias/docs/*.md; do
    for picture in $(grep -o '](\([^()]*\.png\))' "$document" | sed 's/^](//; s/)$//'); do
        [ -f "$(dirname "$document")/$picture" ] || fail "$(basename "$document") shows $picture, not in the package"
    done
done
# The installed guides send package users to the installed commands, never to a build
# folder or the source tree's scripts.
if grep -nE '\./build/|scripts/' "$root"/usr/share/doc/exchange-bias/docs/*.md; then
    fail "an installed guide names ./build/ or scripts/"
fi
# shlibdeps found the libraries the programs link.
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done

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

lintian --fail-on error,warning "$deb" || fail "lintian"

desktop_report=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) ||
    fail "desktop-file-validate failed"
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"
appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli validate-tree"

# The unpacked programs, run from the temporary root with the system's libraries.
# The window program must answer without a display.
QT_QPA_PLATFORM=none "$root/usr/bin/exchange-bias" --version ||
    fail "exchange-bias --version without a display"
[ "$(QT_QPA_PLATFORM=none "$root/usr/bin/exchange-bias" --version)" = "exchange-bias $version" ] ||
    fail "exchange-bias --version is not $version"
[ "$("$root/usr/bin/exchange-bias-plot" --version)" = "exchange-bias-plot $version" ] ||
    fail "exchange-bias-plot --version is not $version"
if [ -x "$root/usr/bin/exchange-bias-run" ]; then
    run_version=$("$root/usr/bin/exchange-bias-run" --version) || fail "exchange-bias-run --version"
    echo "$run_version"
    [ "$run_version" = "exchange-bias-run $version" ] ||
        fail "exchange-bias-run --version is '$run_version', not $version"
    work=$(mktemp -d -p "$root")
    (cd "$work" && "$root/usr/bin/exchange-bias-run" --size 10 --steps 20 --seed 1) ||
        fail "exchange-bias-run: one short realization"
    # The plotting command on a study's files, where the system has what it recommends.
    if /usr/bin/python3 -c "import matplotlib, numpy" 2>/dev/null; then
        (cd "$work" && "$root/usr/bin/exchange-bias-run" --size 10 --steps 20 --seed 1 \
            --realizations 2 --out study >/dev/null &&
            "$root/usr/bin/exchange-bias-plot" loops study -o loops.png &&
            "$root/usr/bin/exchange-bias-plot" map study/maps/spins-hmin.npy -o map.svg) ||
            fail "exchange-bias-plot on a study"
    fi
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
    echo "$failures check(s) of $deb failed" >&2
    exit 1
fi
echo "$deb: all checks passed"
