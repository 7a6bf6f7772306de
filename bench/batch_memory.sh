#!/usr/bin/env bash
# bench/batch_memory.sh [--halmor PATH] [--baseline PATH] [--samples "N..."] [--rows "N..."]
#
# A batch's peak memory against the size of its table: generated tables of
# N typical waters (default 10,000 and 100,000; ppm, the equilibrium run
# file, as bench/batch.sh makes them) run by `halmor --batch`, and tables of
# N rows that are all row errors (default 100,000 and 1,000,000; a unit no
# analysis has: the table is read and the summary written, no sample folder
# is made), each under /usr/bin/time. With --baseline, another build of the
# program (an earlier version) runs the same tables one after the other with
# it. The report gives the wall time and the peak RSS of each run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
halmor=
baseline=
samples="10000 100000"
rows="100000 1000000"
while [[ $# -gt 0 ]]; do
    case $1 in
    --halmor) halmor=$(readlink -f "$2"); shift 2 ;;
    --baseline) baseline=$(readlink -f "$2"); shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    *) echo "usage: batch_memory.sh [--halmor PATH] [--baseline PATH] [--samples \"N...\"] [--rows \"N...\"]" >&2; exit 2 ;;
    esac
done
if [[ -z $halmor ]]; then
    cmake --preset release -S "$root" >/dev/null && cmake --build "$root/build/release" --target halmor >/dev/null
    halmor=$root/build/release/halmor
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/halmor-memory.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cp "$root/examples/KESTOBAN.QVN" "$root/examples/GAS.STO" "$tmp/"
cd "$tmp"

table() {  # table N UNIT
    awk -v n="$1" -v unit="$2" 'BEGIN {
        print "sample,unit,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++,pH,temp_C,derrun"
        for (i = 0; i < n; i++)
            printf "s%07d,%s,%d,%.1f,%d,HCO3,%d,SiO2,%d,%d,%.1f,%.3f,%.2f,%d,yes\n",
                   i, unit, 1200 + i % 900, 20 + (i % 37) / 2, 30 + i % 80, 350 + i % 400, 700 + i % 600,
                   90 + i % 120, 5 + (i % 30) / 2, 0.01 + (i % 50) / 1000, 6.5 + (i % 200) / 100, 20 + i % 60
    }' > table.csv
}

measure() {  # measure PROGRAM LABEL: one line of the report
    rm -rf out
    /usr/bin/time -f "%e %M" -o usage "$1" --batch table.csv --out out >/dev/null 2>&1 || true
    read -r seconds rss < <(tail -n 1 usage)  # after "Command exited with non-zero status" when a row failed
    printf "| %s | %s | %s | %.2f | %s |\n" "$2" "$kind" "$n" "$seconds" "$rss"
    rm -rf out
}

echo "| program | rows | N | seconds | peak RSS KiB |"
echo "|---|---|---:|---:|---:|"
for n in $samples; do
    kind=samples; table "$n" ppm
    measure "$halmor" this
    [[ -n $baseline ]] && measure "$baseline" baseline
done
for n in $rows; do
    kind="row errors"; table "$n" ppb
    measure "$halmor" this
    [[ -n $baseline ]] && measure "$baseline" baseline
done
echo
echo "table.csv of the last size: $(stat -c %s table.csv) bytes; load $(cut -d' ' -f1-3 /proc/loadavg)"
