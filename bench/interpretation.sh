#!/usr/bin/env bash
# bench/interpretation.sh [--base PATH | --base-ref REF] [--new PATH] [--samples N] [--rounds N]
#
# What the interpretation of a summary (the geothermometers with their flags,
# the maturity index, the charge balance with H+ and OH-, the reservoir
# figures) adds to a batch sample: a generated table of N typical waters
# (default 2,000; ppm, the equilibrium run file) run by `halmor --batch
# --jobs 1` of the program before the interpretation (--base PATH, or built
# here from the git revision --base-ref, default 04011e3, the last main
# before the interpretation was merged) and of the program now (--new PATH,
# default a release build of this tree), in alternating rounds; then the new
# program again on the same table with a separation pressure in every row
# (the liquid-only reservoir iteration for each sample). Medians of the
# rounds, their ratios. A sample's time is that of the table less that of
# its first row alone, over the rows but one: what a batch costs whatever
# its size (the start, the data files read, the end) is not a sample's. No
# --plot: the figures are drawn only when asked.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
base= base_ref=04011e3 new= samples=2000 rounds=7
while [[ $# -gt 0 ]]; do
    case $1 in
    --base) base=$(readlink -f "$2"); shift 2 ;;
    --base-ref) base_ref=$2; shift 2 ;;
    --new) new=$(readlink -f "$2"); shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: interpretation.sh [--base PATH | --base-ref REF] [--new PATH] [--samples N] [--rounds N]" >&2; exit 2 ;;
    esac
done
tmp=$(mktemp -d "${TMPDIR:-/tmp}/halmor-interp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if [[ -z $new ]]; then
    cmake --preset release -S "$root" >/dev/null && cmake --build "$root/build/release" --target halmor >/dev/null
    new=$root/build/release/halmor
fi
if [[ -z $base ]]; then
    mkdir "$tmp/base-src"
    git -C "$root" archive "$base_ref" | tar -x -C "$tmp/base-src"
    (cd "$tmp/base-src" && cmake --preset release -G Ninja >/dev/null && cmake --build build/release --target halmor >/dev/null)
    base=$tmp/base-src/build/release/halmor
fi
cp "$root/examples/KESTOBAN.QVN" "$root/examples/GAS.STO" "$tmp/"
table() {  # $1: with a separation pressure column
    awk -v n="$samples" -v sep="$1" 'BEGIN {
        printf "sample,unit,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,pH,temp_C,derrun%s\n",
               sep ? ",separation_pressure (bar abs)" : ""
        for (i = 0; i < n; i++) {
            printf "s%05d,ppm,%d,%.1f,%d,HCO3,%d,SiO2,%d,%d,%.1f,%.3f,%.2f,%d,yes",
                   i, 1200 + i % 900, 20 + (i % 37) / 2, 30 + i % 80, 350 + i % 400, 700 + i % 600,
                   90 + i % 120, 5 + (i % 30) / 2, 0.01 + (i % 50) / 1000, 6.5 + (i % 200) / 100, 20 + i % 60
            if (sep) printf ",%.2f", 1.5 + (i % 90) / 10
            printf "\n"
        }
    }'
}
table 0 > "$tmp/plain.csv"
table 1 > "$tmp/separated.csv"
head -n 2 "$tmp/plain.csv" > "$tmp/plain-1.csv"
head -n 2 "$tmp/separated.csv" > "$tmp/separated-1.csv"
cd "$tmp"
now() { date +%s.%N; }
timed() {  # program table
    rm -rf out
    local a b
    a=$(now); "$1" --batch "$2" --out out >/dev/null; b=$(now)
    echo "$b - $a" | bc
}
declare -a tb tn ts ob on os
for ((r = 0; r < rounds; r++)); do
    tb+=("$(timed "$base" plain.csv)")
    tn+=("$(timed "$new" plain.csv)")
    ts+=("$(timed "$new" separated.csv)")
    ob+=("$(timed "$base" plain-1.csv)")
    on+=("$(timed "$new" plain-1.csv)")
    os+=("$(timed "$new" separated-1.csv)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
mb=$(median "${tb[@]}"); mn=$(median "${tn[@]}"); ms=$(median "${ts[@]}")
m1b=$(median "${ob[@]}"); m1n=$(median "${on[@]}"); m1s=$(median "${os[@]}")
# a sample's µs: the table's time less its first row's, over the other rows
per() { echo "($1 - $2) * 1000000 / ($samples - 1)" | bc -l; }
pb=$(per "$mb" "$m1b"); pn=$(per "$mn" "$m1n"); ps=$(per "$ms" "$m1s")
echo "| program, table | median s | one row alone, s | per sample µs | against the program before |"
echo "|---|---:|---:|---:|---:|"
printf "| before the interpretation, %s typical waters | %.3f | %.3f | %.0f | 1 |\n" "$samples" "$mb" "$m1b" "$pb"
printf "| with it, the same table | %.3f | %.3f | %.0f | %.3f |\n" "$mn" "$m1n" "$pn" "$(echo "$pn / $pb" | bc -l)"
printf "| with it, a separation pressure in every row | %.3f | %.3f | %.0f | %.3f |\n" "$ms" "$m1s" "$ps" "$(echo "$ps / $pb" | bc -l)"
echo
echo "$rounds rounds; load $(cut -d' ' -f1-3 /proc/loadavg)"
