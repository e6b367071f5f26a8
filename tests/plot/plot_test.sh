#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# exchange-bias-plot draws loops, scans, avalanches, maps and reversal curves as PNG, PDF and
# SVG from the runner's files (the curves from a synthetic folder; the power law of sizes
# against durations and the spanning counts checked in numbers), refuses in one line with status
# 2 every file that is unreadable, cut short or implausible (before drawing, and a .npy
# without allocating what its header promises), writes pictures whole or not at all, and
# without matplotlib says so in one line. Skipped (77) without the
# system's python3-matplotlib and python3-numpy.
#
#   tests/plot/plot_test.sh path/to/exchange-bias-plot path/to/exchange-bias-run
set -uo pipefail
plot="$1"
runner="$2"
cd "$(dirname "$0")/../.."
# shellcheck source=../support/runner_checks.sh
source tests/support/runner_checks.sh

python=/usr/bin/python3
if ! "$python" -c "import matplotlib, numpy" 2>/dev/null; then
    echo "python3-matplotlib or python3-numpy not found: skipped"
    exit 77
fi

# is_picture FILE FORMAT: `file` names PNG, PDF or SVG.
is_picture() {
    case "$2" in
        png) file "$1" | grep -q "PNG image data" ;;
        pdf) file "$1" | grep -q "PDF document" ;;
        svg) file "$1" | grep -q "SVG" ;;
    esac
}

"$plot" --version | grep -Eq "^exchange-bias-plot [0-9]+\.[0-9]+\.[0-9]+$" || fail "--version"

"$runner" --size 12 --steps 40 --realizations 4 --seed 1 --snapshots down:0 --out "$work/a" \
    >/dev/null || fail "study a"
"$runner" --size 12 --steps 40 --realizations 4 --seed 1 --dilution 0.2 --out "$work/b" \
    >/dev/null || fail "study b"
"$runner" --size 8 --steps 30 --realizations 3 --seed 1 --dilution 0:0.2:3 --sd 1,2 \
    --out "$work/scan" >/dev/null || fail "scan"

for format in png pdf svg; do
    "$plot" loops "$work/a" "d = 0.2=$work/b" "sample=tests/plot/data/mean-loop-sample.csv" \
        -o "$work/loops.$format" || fail "loops $format"
    is_picture "$work/loops.$format" "$format" || fail "loops: no $format written"
done
"$plot" scan "$work/scan" --figure exchange_bias_shift --figure bias_field -o "$work/scan.svg" ||
    fail "scan"
is_picture "$work/scan.svg" svg || fail "scan: no SVG written"
"$plot" scan "$work/scan/scan.csv" --figure mean_loop_hc_up --against sd -o "$work/mean.png" ||
    fail "scan of a mean-loop figure against sd"
# The adiabatic dynamics: no mean loop, so realization 0 is drawn; avalanche sizes.
"$runner" --size 10 --realizations 2 --seed 1 --dynamics adiabatic --out "$work/adiabatic" \
    >/dev/null || fail "adiabatic study"
"$plot" loops "$work/a" "$work/adiabatic" -o "$work/adiabatic-loops.png" ||
    fail "loops with an adiabatic study"
is_picture "$work/adiabatic-loops.png" png || fail "adiabatic loops: no PNG"
"$plot" avalanches "$work/adiabatic" "file=$work/adiabatic/avalanche-sizes.csv" \
    -o "$work/avalanches.svg" || fail "avalanches"
is_picture "$work/avalanches.svg" svg || fail "avalanches: no SVG written"
# Sizes against durations need every avalanche.
"$runner" --size 10 --realizations 2 --seed 1 --dynamics adiabatic --avalanches all --sd 0.8 \
    --out "$work/every" >/dev/null || fail "adiabatic study with every avalanche"
"$plot" avalanches "$work/every" --durations -o "$work/durations.png" || fail "durations"
is_picture "$work/durations.png" png || fail "durations: no PNG written"
# Avalanches on the power law S = T^1.5, each in a bin of its own, but for T = 5 (S = 10),
# which shares the bin of T = 4 and pulls it off the line: the fit from T = 16 leaves that
# bin out, and the mean sizes leave out the spanning avalanches far off the line, so the
# printed slope is exactly 1.5.
{
    echo "realization,seed,loop,branch,field,size,duration,spans"
    for t in 1 4 5 16 64 256 1024; do
        size=$("$python" -c "print(10 if $t == 5 else round($t ** 1.5))")
        echo "0,1,0,down,-0.5,$size,$t,0"
    done
    echo "0,1,0,up,0.5,100000,16,1"
    echo "0,1,0,up,0.6,3,64,1"
} >"$work/power-law.csv"
"$plot" avalanches "law=$work/power-law.csv" --durations --fit 16:2000 -o "$work/law.svg" \
    >"$work/stdout" || fail "durations with a fit"
expected="law: slope 1.500 ± 0.000 of log mean size against log duration over T 16 to 2000"
grep -qxF "$expected (4 bins)" "$work/stdout" || fail "fit of an exact power law: $(cat "$work/stdout")"
is_picture "$work/law.svg" svg || fail "durations with a fit: no SVG written"
# The bins and the fit, and the spanning avalanches per loop, in numbers.
"$python" - "$plot" "$work" <<'PYTHON' || fail "mean sizes, fit or spanning counts"
import importlib.machinery, importlib.util, math, sys
loader = importlib.machinery.SourceFileLoader("plot", sys.argv[1])
plot = importlib.util.module_from_spec(importlib.util.spec_from_loader("plot", loader))
loader.exec_module(plot)
# (duration, size, spans): T = 4 and 5 share a bin, T = 2 and 3 do not; spanning left out.
means = plot.mean_size_by_duration([(4, 6, False), (5, 10, False), (2, 3, False),
                                    (3, 5, False), (2, 999, True), (100, 1, True)])
expected = [(2, 3, 1), (3, 5, 1), (math.sqrt(20), 8, 2)]
assert len(means) == len(expected), means
for got, want in zip(means, expected):
    assert all(math.isclose(g, w, rel_tol=1e-12) for g, w in zip(got, want)), (got, want)
# A line with scatter: log S = 1 + 2 log T + e, e = +-0.1 alternating: slope 2 exactly
# for a symmetric design, and its standard error from the residuals.
durations = [1, 2, 4, 8]
noise = [0.1, -0.1, -0.1, 0.1]
bins = [(t, math.exp(1 + 2 * math.log(t) + e), 1) for t, e in zip(durations, noise)]
intercept, slope, error, count = plot.power_law_fit(bins, 1, 8, "test")
xs = [math.log(t) for t in durations]
sxx = sum((x - sum(xs) / 4) ** 2 for x in xs)
assert count == 4 and math.isclose(slope, 2, rel_tol=1e-12), slope
assert math.isclose(error, math.sqrt(0.04 / 2 / sxx), rel_tol=1e-9), error
# 3 realizations, 2 loops: 2, 0 and 4 spanning avalanches, 1, 0 and 2 per loop.
with open(sys.argv[2] + "/spans.csv", "w") as stream:
    stream.write("realization,seed,loop,branch,field,size,duration,spans\n")
    for realization, spans in ((0, [1, 1, 0]), (2, [1, 1, 1, 1, 0])):
        for one in spans:
            stream.write(f"{realization},1,0,down,0,1,1,{one}\n")
mean, error = plot.spanning_per_loop(sys.argv[2] + "/spans.csv", 3, 2)
assert math.isclose(mean, 1) and math.isclose(error, math.sqrt(1 / 3)), (mean, error)
PYTHON
# Spanning avalanches per loop of a scan run with every avalanche kept.
"$runner" --size 10 --sd 0.6,1.5 --dilution 0 --edges periodic --dynamics adiabatic \
    --avalanches all --realizations 3 --seed 1 --out "$work/spanning" >/dev/null ||
    fail "adiabatic scan with every avalanche"
"$plot" spanning "$work/spanning" -o "$work/spanning.png" || fail "spanning"
is_picture "$work/spanning.png" png || fail "spanning: no PNG written"
"$runner" --size 10 --sd 0.6,1.5 --dynamics adiabatic --realizations 2 --seed 1 \
    --out "$work/histogram-scan" >/dev/null || fail "adiabatic scan without every avalanche"
for map in random-fields spins-down-0; do
    "$plot" map "$work/a/maps/$map.npy" -o "$work/$map.png" || fail "map $map"
    is_picture "$work/$map.png" png || fail "map $map: no PNG"
done

# Reversal curves without the runner: a Preisach model whose switching fields (up a,
# down b) are Gaussian, a main population and a weak one of negative weight near
# H_c = 0 (as interacting systems show), with M and rho = sum w g(H - a0) g(H_r - b0)
# in closed form.
forc="$work/forc"
mkdir -p "$forc"
"$python" - "$forc" <<'PYTHON' || fail "synthetic FORC folder"
import math, os, sys
populations = [(1.0, 1.5, -2.0, 0.4), (-0.15, 0.2, -0.6, 0.3)]  # weight, a0, b0, sigma
def tail(x, s): return math.erfc(x / (s * math.sqrt(2))) / 2
def g(x, s): return math.exp(-x * x / (2 * s * s)) / (s * math.sqrt(2 * math.pi))
def m(hr, h): return 1 - 2 * sum(w * tail(hr - b, s) * tail(h - a, s) for w, a, b, s in populations)
def rho(hr, h): return sum(w * g(h - a, s) * g(hr - b, s) for w, a, b, s in populations)
grid = [round(-3.5 + 0.1 * k, 10) for k in range(71)]
points = [(hr, h) for hr in grid if hr <= 0.5 for h in grid if h >= hr]
def write(name, header, rows):
    with open(os.path.join(sys.argv[1], name), "w") as stream:
        stream.write(header + "\n" + "".join(",".join(map(repr, row)) + "\n" for row in rows))
write("forc.csv", "realization,seed,hr,h,magnetization",
      [(r, 1 + r, hr, h, m(hr, h)) for r in (0, 1) for hr, h in points])
write("forc-mean.csv", "hr,h,magnetization,standard_error,realizations",
      [(hr, h, m(hr, h), 0.0, 2) for hr, h in points])
write("forc-distribution.csv", "hr,h,hc,hu,rho",
      [(hr, h, (h - hr) / 2, (h + hr) / 2, rho(hr, h)) for hr, h in points])
PYTHON
for format in png svg; do
    "$plot" forc "$forc" -o "$work/forc.$format" || fail "forc $format"
    is_picture "$work/forc.$format" "$format" || fail "forc: no $format written"
done
# Without the mean curves: realization 0 of forc.csv.
mkdir -p "$work/forc-one"
cp "$forc/forc.csv" "$forc/forc-distribution.csv" "$work/forc-one/"
"$plot" forc "$work/forc-one" --title "Realization 0" -o "$work/forc-one.png" ||
    fail "forc from forc.csv"
is_picture "$work/forc-one.png" png || fail "forc from forc.csv: no PNG"

# refused STATUS MESSAGE-PATTERN -- ARGUMENTS: one line on stderr, no picture.
refused() {
    local status="$1" pattern="$2"
    shift 3
    rm -f "$work/bad.png"
    "$@" -o "$work/bad.png" 2>"$work/stderr"
    local actual=$?
    [ "$actual" -eq "$status" ] || fail "$* exited $actual, expected $status"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$*: stderr has $(wc -l <"$work/stderr") lines: $(cat "$work/stderr")"
    grep -Eq "$pattern" "$work/stderr" || fail "$*: stderr was '$(cat "$work/stderr")'"
    [ ! -e "$work/bad.png" ] || fail "$*: wrote a picture"
}
sed 's/standard_error/error/' tests/plot/data/mean-loop-sample.csv >"$work/no-error-column.csv"
sed 's/,0.75,/,0.7x5,/' tests/plot/data/mean-loop-sample.csv >"$work/not-a-number.csv"
refused 2 "no column standard_error" -- "$plot" loops "bad=$work/no-error-column.csv"
refused 2 "'0.7x5' is not a number" -- "$plot" loops "bad=$work/not-a-number.csv"
refused 2 "no study folder" -- "$plot" loops "$work/nothing"
refused 2 "no figure 'shift'; there are .*bias_field" -- "$plot" scan "$work/scan" --figure shift
refused 2 "no column size_min" -- "$plot" avalanches "$work/a/loop.csv"
head -1 "$work/adiabatic/avalanche-sizes.csv" >"$work/no-avalanches.csv"
refused 2 "no rows" -- "$plot" avalanches "$work/no-avalanches.csv"
refused 2 "No such file" -- "$plot" avalanches "$work/adiabatic" --durations
sed '2s/,[01]$/,2/' "$work/every/avalanches.csv" >"$work/bad-spans.csv"
refused 2 "spans '2' is neither 0 nor 1" -- "$plot" avalanches "$work/bad-spans.csv" --durations
refused 2 "fit needs --durations" -- "$plot" avalanches "$work/every" --fit 4:300
refused 2 "TMAX must exceed TMIN" -- "$plot" avalanches "$work/every" --durations --fit 30:4
refused 2 "0 bins of durations from 2000 to 3000; a fit needs at least 3" -- \
    "$plot" avalanches "$work/every" --durations --fit 2000:3000
refused 2 "histogram-scan/point-000/avalanches.csv: No such file" -- \
    "$plot" spanning "$work/histogram-scan"
mkdir -p "$work/bad-spanning"
cp -r "$work/spanning/scan.csv" "$work/spanning/point-000" "$work/spanning/point-001" \
    "$work/bad-spanning/"
sed -i '2s/^[0-9]*,/7,/' "$work/bad-spanning/point-001/avalanches.csv"
refused 2 "point-001/avalanches.csv:2: realization 7 of a study of 3" -- \
    "$plot" spanning "$work/bad-spanning"
refused 2 "not a NumPy file" -- "$plot" map "$work/a/summary.json"
# FORC folders with a file missing, cut short, damaged or holding a text for a number.
damaged() {
    rm -rf "$work/bad-forc"
    cp -r "$forc" "$work/bad-forc"
}
damaged
rm "$work/bad-forc/forc-distribution.csv"
refused 2 "bad-forc/forc-distribution.csv: No such file or directory" -- "$plot" forc "$work/bad-forc"
damaged
head -c -4 "$forc/forc-distribution.csv" >"$work/bad-forc/forc-distribution.csv"
refused 2 "forc-distribution.csv:[0-9]+: the last line is cut short" -- "$plot" forc "$work/bad-forc"
damaged
head -c -20 "$forc/forc-mean.csv" | sed '$ s/,[^,]*$//' >"$work/bad-forc/forc-mean.csv"
echo >>"$work/bad-forc/forc-mean.csv"
refused 2 "forc-mean.csv:[0-9]+: [0-9]+ fields where the header has" -- \
    "$plot" forc "$work/bad-forc"
damaged
sed '5 s/,[^,]*$/,0.1x/' "$forc/forc-distribution.csv" >"$work/bad-forc/forc-distribution.csv"
refused 2 "forc-distribution.csv:5: '0.1x' is not a number" -- "$plot" forc "$work/bad-forc"
damaged
printf 'hr,h,rho\n\xff\xfe\n' >"$work/bad-forc/forc-distribution.csv"
refused 2 "forc-distribution.csv:2: not text" -- "$plot" forc "$work/bad-forc"
refused 2 "no study folder" -- "$plot" forc "$work/nothing"
# Damaged, cut short or implausible files: status 2, one line naming the file and the
# line or field, and no picture; never a traceback or a library's warning. A .npy whose
# header does not fit the file's length is refused without allocating (here under a
# 1 GB address-space limit, where loading its promised 80 GB would fail otherwise).
damaged="$work/damaged"
mkdir "$damaged"
cp -r "$work/a" "$damaged/study"
"$python" - "$damaged" <<'MAKE'
import sys
import numpy
folder = sys.argv[1]
numpy.save(folder + "/complex.npy", numpy.zeros((3, 3), dtype=complex))
numpy.save(folder + "/empty.npy", numpy.zeros((0, 0)))
numpy.save(folder + "/nan.npy", numpy.full((4, 4), numpy.nan))
numpy.save(folder + "/strings.npy", numpy.array([["a", "b"], ["c", "d"]]))
with open(folder + "/huge.npy", "wb") as out:
    header = "{'descr': '<f8', 'fortran_order': False, 'shape': (100000, 100000), }"
    header += " " * (118 - len(header)) + "\n"
    out.write(b"\x93NUMPY\x01\x00" + bytes([len(header), 0]) + header.encode() + bytes(64))
MAKE
mean="$work/a/mean-loop.csv"
sed '3s/^.*$/\x80\x81,1,2,3,4/' "$mean" >"$damaged/binary.csv"
{ head -2 "$mean"; printf 'down,1,'; head -c 5000000 /dev/zero | tr '\0' 1; echo ',0.5,0'; } \
    >"$damaged/long-field.csv"
head -c -3 "$mean" >"$damaged/cut.csv"
grep -v '^up,' "$mean" >"$damaged/no-up.csv"
sed 5d "$mean" >"$damaged/row-missing.csv"
sed '4s/,[^,]*,[^,]*$/,nan,0/' "$mean" >"$damaged/nan.csv"
sed '4s/,[^,]*,[^,]*$/,7,0/' "$mean" >"$damaged/seven.csv"
sed '4s/,[^,]*$//' "$mean" >"$damaged/short-row.csv"
head -c -3 "$work/scan/scan.csv" >"$damaged/scan.csv"
grep -v '^0,[0-9]*,up,' "$work/a/loop.csv" >"$damaged/study/loop.csv"
cp -r "$work/a" "$damaged/cut-loop" && head -c -2 "$work/a/loop.csv" >"$damaged/cut-loop/loop.csv"
sed '3s/^\([a-z]*,[0-9]*,[0-9]*\),/\1,-/' "$work/adiabatic/avalanche-sizes.csv" \
    >"$damaged/avalanche-sizes.csv"
while IFS='|' read -r pattern arguments; do
    # shellcheck disable=SC2086
    refused 2 "^exchange-bias-plot: $damaged/$pattern" -- "$plot" $arguments
done <<CASES
binary.csv:3: not text \(a byte that is not UTF-8\)$|loops $damaged/binary.csv
long-field.csv:3: not a CSV file of the runner \(field larger than field limit|loops $damaged/long-field.csv
cut.csv:[0-9]+: the last line is cut short \(no line end\): the file is incomplete$|loops $damaged/cut.csv
no-up.csv: 1 branches where a loop has 2 \(down and up\)|loops $damaged/no-up.csv
row-missing.csv:5: step 4 where step 3 belongs: a row is missing$|loops $damaged/row-missing.csv
nan.csv:4: 'nan' is not a number$|loops $damaged/nan.csv
seven.csv:4: 7 is out of range \(from -1 to 1\)$|loops $damaged/seven.csv
short-row.csv:4: 4 fields where the header has 5|loops $damaged/short-row.csv
study/loop.csv: 1 branches where a loop has 2|loops $damaged/study
cut-loop/loop.csv:[0-9]+: the last line is cut short|loops $damaged/cut-loop
scan.csv:[0-9]+: the last line is cut short|scan $damaged/scan.csv --figure coercivity
avalanche-sizes.csv:3: '-[0-9]+' is not a whole number of at least 0$|avalanches $damaged/avalanche-sizes.csv
complex.npy: holds complex128 values, not real numbers$|map $damaged/complex.npy
strings.npy: holds <U1 values, not real numbers$|map $damaged/strings.npy
empty.npy: an empty map \(0 x 0\)$|map $damaged/empty.npy
nan.npy: holds no finite value$|map $damaged/nan.npy
huge.npy: the header promises 100000 x 100000 values of 8 bytes \(80000000000 bytes\), the file holds 64$|map $damaged/huge.npy
CASES
(ulimit -v 1000000 && refused 2 "huge.npy: the header promises" -- "$plot" map "$damaged/huge.npy")

# A picture is written whole or not at all, whatever its format: on a full disk the
# previous picture stays and no temporary file is left.
if [ "$(id -u)" -eq 0 ] && mkdir "$work/disk" && mount -t tmpfs -o size=300k tmpfs "$work/disk" 2>/dev/null; then
    for format in png svg pdf; do
        "$plot" loops "$work/a" -o "$work/disk/loops.$format" || fail "loops.$format on a small disk"
        cp "$work/disk/loops.$format" "$work/previous.$format"
        dd if=/dev/zero of="$work/disk/filler" bs=1k count=1000 2>/dev/null
        "$plot" loops "$work/a" "$work/b" "$work/adiabatic" --title "another" \
            -o "$work/disk/loops.$format" 2>"$work/stderr"
        status=$?
        [ "$status" -eq 1 ] || fail "a full disk gave status $status for $format"
        grep -q "^exchange-bias-plot: .*loops.$format: cannot write the picture: No space left on device$" \
            "$work/stderr" || fail "full disk, $format: $(cat "$work/stderr")"
        cmp -s "$work/previous.$format" "$work/disk/loops.$format" ||
            fail "a full disk changed the previous $format"
        [ "$(ls -A "$work/disk" | grep -c '^\.')" -eq 0 ] || fail "a temporary $format was left"
        rm -f "$work/disk/filler"
    done
    umount "$work/disk"
else
    echo "skipped: the full-disk cases need root to mount a small tmpfs"
fi

# Without matplotlib (-S: no site packages): one line, status 2, never a traceback.
refused 2 "^exchange-bias-plot: needs matplotlib" -- "$python" -S "$plot" loops "$work/a"
# A usage error: argparse's "usage:" line once, naming the command.
"$plot" loops 2>"$work/stderr" && fail "loops without a study"
[ "$(head -1 "$work/stderr" | cut -d' ' -f1-3)" = "usage: exchange-bias-plot loops" ] ||
    fail "usage line: $(head -1 "$work/stderr")"
[ "$(grep -ic usage "$work/stderr")" -eq 1 ] || fail "usage given more than once: $(cat "$work/stderr")"
rm -f "$work/loops.gif"
"$plot" loops "$work/a" -o "$work/loops.gif" 2>"$work/stderr" && fail "wrote a .gif"
grep -q "give a file ending in .png, .pdf or .svg" "$work/stderr" || fail "gif: $(cat "$work/stderr")"

finish "exchange-bias-plot"
