#!/usr/bin/env bash
# bench/lab_sheet.sh [--halmor PATH] [--samples N] [--rounds N] [--big N]
#
# The batch over a laboratory sheet. A generated sheet of N samples (default
# 10,000) in the form of examples/batch/lab-sheet.csv (metadata columns,
# units in the headings, per-kilogram and per-litre columns with a density,
# B, NH4-N and alkalinity as CaCO3, values below detection and not analysed)
# beside the same waters as a plain table (the database's names, one unit a
# row, the amounts as typed), both with the equilibrium run file:
#   1. the per-sample time of the lab sheet against the plain table (--jobs 1);
#   2. --summary-only (--jobs 1) against N separate `halmor < answers.txt`
#      processes (bench/spawn.c, each in a folder holding the sample's
#      answers.txt, made by a full batch of the sheet, and the data files);
#   3. --summary-only with --jobs 2 against --jobs 1;
#   4. the peak RSS of --summary-only for 1,000, N and --big rows (default
#      100,000): flat in the number of rows.
# Rounds alternate the timed commands; the report gives the medians.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
halmor=
samples=10000
rounds=3
big=100000
while [[ $# -gt 0 ]]; do
    case $1 in
    --halmor) halmor=$(readlink -f "$2"); shift 2 ;;
    --samples) samples=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --big) big=$2; shift 2 ;;
    *) echo "usage: lab_sheet.sh [--halmor PATH] [--samples N] [--rounds N] [--big N]" >&2; exit 2 ;;
    esac
done
if [[ -z $halmor ]]; then
    cmake --preset release -S "$root" >/dev/null && cmake --build "$root/build/release" --target halmor >/dev/null
    halmor=$root/build/release/halmor
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/halmor-lab.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/spawn" "$here/spawn.c"
cp "$root/examples/KESTOBAN.QVN" "$root/examples/GAS.STO" "$tmp/"

# lab N: the laboratory sheet; plain N: the same waters as a plain table.
sheet() {
    awk -v n="$2" -v form="$1" 'BEGIN {
        if (form == "lab")
            print "sample,date,location,lab_id,notes,density,pH,temp_C,Na (mg/kg),K (mg/kg),Ca (mg/kg)," \
                  "Mg (mg/kg),Cl (mg/kg),SO4 (mg/kg),alkalinity (mg/L as CaCO3),SiO2 (mg/L),B (mg/kg)," \
                  "F (mg/kg),Li (\302\265g/kg),NH4-N (mg/kg),derrun"
        else
            print "sample,unit,density,Cl-,SO4--,HCO3-,carbonate_as,SiO2(aq),silica_as,Na+,K+,Ca++,Mg++," \
                  "F-,B(OH)3(aq),Li+,NH4+,pH,temp_C,derrun"
        for (i = 0; i < n; i++) {
            na = 700 + i % 600; k = 90 + i % 120; ca = 5 + (i % 30) / 2; cl = 1200 + i % 900
            so4 = 20 + (i % 37) / 2; alk = 50 + i % 150; si = 350 + i % 400; b = 10 + i % 25
            f = 1 + (i % 40) / 10; li = 5000 + 10 * (i % 900); ph = 6.5 + (i % 200) / 100; t = 20 + i % 60
            mg = (i % 3 == 0) ? "<0.01" : sprintf("%.3f", 0.01 + (i % 50) / 1000)
            nh4 = (i % 4 == 0) ? "n.d." : sprintf("%.2f", 0.1 + (i % 90) / 100)
            if (form == "lab")
                printf "s%06d,2024-03-%02d,\"Field %d, well %d\",L-%d,separated water,1.001,%.2f,%d,%d,%d,%.1f,%s,%d,%.1f,%d,%d,%d,%.1f,%d,%s,yes\n",
                       i, 1 + i % 28, i % 7, i, 2000 + i, ph, t, na, k, ca, mg, cl, so4, alk, si, b, f, li, nh4
            else
                printf "s%06d,mg/l,1.001,%d,%.1f,%.4f,HCO3,%d,SiO2,%d,%d,%.1f,%s,%.1f,%.4f,%.3f,%s,%.2f,%d,yes\n",
                       i, cl, so4, alk * 1.2193, si, na, k, ca, (i % 3 == 0) ? "0" : mg, f, b * 5.72, li / 1000,
                       (i % 4 == 0) ? "0" : nh4, ph, t
        }
    }'
}

cd "$tmp"
sheet lab "$samples" > lab.csv
sheet plain "$samples" > plain.csv
sheet lab 1000 > lab-1000.csv
sheet lab "$big" > lab-big.csv
# The baseline's sample folders: answers.txt as the batch writes it, the data files linked in.
"$halmor" --batch lab.csv --out proto >/dev/null
mkdir procs
for d in proto/s*/; do
    s=$(basename "$d"); mkdir "procs/$s"
    cp "$d/answers.txt" "procs/$s/"; ln KESTOBAN.QVN GAS.STO "procs/$s/"
done
rm -rf proto
ls -d "$tmp"/procs/*/ > folders

now() { date +%s.%N; }
timed() { local a b; a=$(now); "$@" >/dev/null; b=$(now); echo "$b - $a" | bc; }
declare -a tplain tlab ts1 ts2 tp
for ((r = 0; r < rounds; r++)); do
    rm -rf o1 o2 o3 o4
    tplain+=("$(timed "$halmor" --batch plain.csv --out o1)")
    tlab+=("$(timed "$halmor" --batch lab.csv --out o2)")
    ts1+=("$(timed "$halmor" --batch lab.csv --out o3 --summary-only)")
    ts2+=("$(timed "$halmor" --batch lab.csv --out o4 --summary-only --jobs 2)")
    tp+=("$("$tmp/spawn" "$halmor" < folders)")
done
rss() { rm -rf m; /usr/bin/time -f %M -o rss "$halmor" --batch "$1" --out m --summary-only >/dev/null; cat rss; }
r1=$(rss lab-1000.csv); rn=$(rss lab.csv); rb=$(rss lab-big.csv)

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
mplain=$(median "${tplain[@]}"); mlab=$(median "${tlab[@]}"); ms1=$(median "${ts1[@]}")
ms2=$(median "${ts2[@]}"); mp=$(median "${tp[@]}")
us() { echo "$1 * 1000000 / $samples" | bc -l; }
echo "| what | median s | per sample µs |"
echo "|---|---:|---:|"
printf "| plain table, --batch | %.3f | %.0f |\n" "$mplain" "$(us "$mplain")"
printf "| lab sheet, --batch | %.3f | %.0f |\n" "$mlab" "$(us "$mlab")"
printf "| lab sheet, --summary-only | %.3f | %.0f |\n" "$ms1" "$(us "$ms1")"
printf "| lab sheet, --summary-only --jobs 2 | %.3f | %.0f |\n" "$ms2" "$(us "$ms2")"
printf "| %s processes, one each | %.3f | %.0f |\n" "$samples" "$mp" "$(us "$mp")"
echo
printf "lab sheet / plain table: %.3f; --summary-only / processes: %.2f %%; --summary-only --jobs 1 / --jobs 2: %.2f\n" \
    "$(echo "$mlab / $mplain" | bc -l)" "$(echo "100 * $ms1 / $mp" | bc -l)" "$(echo "$ms1 / $ms2" | bc -l)"
printf "peak RSS of --summary-only: %s KiB (1,000 rows), %s KiB (%s rows), %s KiB (%s rows); load %s\n" \
    "$r1" "$rn" "$samples" "$rb" "$big" "$(cut -d' ' -f1-3 /proc/loadavg)"
