#!/usr/bin/env bash
# bench/batch.sh [--halmor PATH] [--samples N] [--rounds N]
#
# The batch against one process per sample: a generated table of N samples
# (default 10,000; typical geothermal waters in ppm with the equilibrium run
# file, their amounts varied) run by `halmor --batch` with --jobs 1 and
# --jobs 2, beside the same samples run as N separate `halmor < answers.txt`
# processes (bench/spawn.c, one process after the other, each in the sample's
# folder holding its answers.txt, made by the batch, and the data files).
# Rounds alternate the three; the report gives the medians, the ratios and
# the batch's peak RSS (which must not grow with N beyond the summary).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
halmor=
samples=10000
rounds=3
while [[ $# -gt 0 ]]; do
    case $1 in
    --halmor) halmor=$(readlink -f "$2"); shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: batch.sh [--halmor PATH] [--samples N] [--rounds N]" >&2; exit 2 ;;
    esac
done
if [[ -z $halmor ]]; then
    cmake --preset release -S "$root" >/dev/null && cmake --build "$root/build/release" --target halmor >/dev/null
    halmor=$root/build/release/halmor
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/halmor-batch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/spawn" "$here/spawn.c"
cp "$root/examples/KESTOBAN.QVN" "$root/examples/GAS.STO" "$tmp/"
awk -v n="$samples" 'BEGIN {
    print "sample,unit,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,pH,temp_C,derrun"
    for (i = 0; i < n; i++)
        printf "s%05d,ppm,%d,%.1f,%d,HCO3,%d,SiO2,%d,%d,%.1f,%.3f,%.2f,%d,yes\n",
               i, 1200 + i % 900, 20 + (i % 37) / 2, 30 + i % 80, 350 + i % 400, 700 + i % 600,
               90 + i % 120, 5 + (i % 30) / 2, 0.01 + (i % 50) / 1000, 6.5 + (i % 200) / 100, 20 + i % 60
}' > "$tmp/table.csv"

cd "$tmp"
# The sample folders of the baseline: answers.txt as the batch writes it, the data files linked in.
"$halmor" --batch table.csv --out proto >/dev/null
mkdir procs
for d in proto/s*/; do
    s=$(basename "$d"); mkdir "procs/$s"
    cp "$d/answers.txt" "procs/$s/"; ln KESTOBAN.QVN GAS.STO "procs/$s/"
done
ls -d "$tmp"/procs/*/ > folders

now() { date +%s.%N; }
declare -a t1 t2 tp rss1
for ((r = 0; r < rounds; r++)); do
    rm -rf out1 out2
    a=$(now); /usr/bin/time -f %M -o rss "$halmor" --batch table.csv --out out1 >/dev/null; b=$(now)
    t1+=("$(echo "$b - $a" | bc)"); rss1+=("$(cat rss)")
    a=$(now); "$halmor" --batch table.csv --out out2 --jobs 2 >/dev/null; b=$(now)
    t2+=("$(echo "$b - $a" | bc)")
    tp+=("$("$tmp/spawn" "$halmor" < folders)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
m1=$(median "${t1[@]}"); m2=$(median "${t2[@]}"); mp=$(median "${tp[@]}")
echo "| what | median s | per sample µs |"
echo "|---|---:|---:|"
printf "| %s processes, one each | %.3f | %.0f |\n" "$samples" "$mp" "$(echo "$mp * 1000000 / $samples" | bc -l)"
printf "| --batch, --jobs 1 | %.3f | %.0f |\n" "$m1" "$(echo "$m1 * 1000000 / $samples" | bc -l)"
printf "| --batch, --jobs 2 | %.3f | %.0f |\n" "$m2" "$(echo "$m2 * 1000000 / $samples" | bc -l)"
echo
printf "batch --jobs 1 / processes: %.2f %%; --jobs 1 / --jobs 2: %.2f; batch peak RSS %s KiB (median %s KiB); load %s\n" \
    "$(echo "100 * $m1 / $mp" | bc -l)" "$(echo "$m1 / $m2" | bc -l)" "$(printf '%s\n' "${rss1[@]}" | sort -n | tail -1)" \
    "$(median "${rss1[@]}")" "$(cut -d' ' -f1-3 /proc/loadavg)"
