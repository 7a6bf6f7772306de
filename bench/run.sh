#!/usr/bin/env bash
# bench/run.sh [--halmor PATH] [--rounds N] [--loop-rounds N] [--no-callgrind] [--hyperfine]
#
# The whole-process benchmark: every case in bench/cases/ run by halmor and by
# the floor program (bench/floor.c, a static C program that writes the same
# bytes and nothing more), side by side, then the menu-loop series (10, 100 and
# 1,000 run files written in one run). Prints a markdown report on standard
# output; progress goes to standard error.
#
#   --halmor PATH     time this binary instead of building one from this tree
#                     (by default: a static Release build in build/bench-whole)
#   --rounds N        timed rounds per case, one run of each program a round (40)
#   --loop-rounds N   timed rounds of the menu-loop series (15)
#   --no-callgrind    skip the instruction counts
#   --hyperfine       also time each case with hyperfine as a rough cross-check
#                     of the timer: hyperfine 1.15 runs all runs of one command,
#                     then the other, and with no shell it gives the program no
#                     standard input, so it runs a shell and subtracts the
#                     shell's start-up, which here is as long as a floor run
#
# Before a case is timed, halmor and the floor each run it once and their
# standard output, exit status and written files are compared byte for byte
# with the case's expected/ folder (the bytes the floor embeds); a case that
# differs is reported and not timed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$root/build/bench-whole
halmor=
rounds=40
loop_rounds=15
callgrind=1
hyperfine=
warmup=3
outputs=(HALOUT.DAT DERRUN.DAT DERRUN.GAS PLUVRUN.DAT PLUVRUN.GAS)
loop_counts=(10 100 1000)

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "${BASH_SOURCE[0]}" >&2; exit 2; }
while [[ $# -gt 0 ]]; do
    case $1 in
    --halmor) [[ $# -ge 2 ]] || usage; halmor=$(readlink -f "$2"); shift 2 ;;
    --rounds) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; rounds=$2; shift 2 ;;
    --loop-rounds) [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage; loop_rounds=$2; shift 2 ;;
    --no-callgrind) callgrind=; shift ;;
    --hyperfine) hyperfine=1; shift ;;
    *) usage ;;
    esac
done
say() { echo "run.sh: $*" >&2; }
need() { command -v "$1" >/dev/null || { say "needs $1 ($2)"; exit 2; }; }
need cc "a C compiler with static glibc, Debian's gcc and libc6-dev"
[[ -z $callgrind ]] || need valgrind "Debian's valgrind, or --no-callgrind"
[[ -z $hyperfine ]] || need hyperfine "Debian's hyperfine"

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/halmor-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$build/floor"

# --- halmor: a static Release build of this tree, unless a binary was given ---
if [[ -z $halmor ]]; then
    link=-static-pie
    if ! echo 'int main() { return 0; }' | c++ -x c++ -fPIE -static-pie -o "$tmp/probe" - 2>/dev/null; then
        link="-static-libstdc++ -static-libgcc"
        say "no static glibc here: linking halmor with $link"
    fi
    say "building halmor (Release, $link) in $build"
    if ! {
        cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHALMOR_BUILD_TESTS=OFF \
            -DCMAKE_POSITION_INDEPENDENT_CODE=ON "-DCMAKE_EXE_LINKER_FLAGS=$link" &&
            cmake --build "$build" --target halmor -j2
    } >"$tmp/build.log" 2>&1; then
        cat "$tmp/build.log" >&2
        say "the build of halmor failed"
        exit 1
    fi
    halmor=$build/halmor
fi
[[ -x $halmor ]] || { say "$halmor is not an executable"; exit 2; }
# Timed from a private copy, so that a rebuild during the run changes nothing.
cp "$halmor" "$tmp/halmor"
bin=$tmp/halmor

# --- the timer and one floor program per case ---
cflags=(-O2 -static -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
cc "${cflags[@]}" "$here/timer.c" -o "$build/floor/timer"
timer=$build/floor/timer
cases=()
for dir in "$here"/cases/*/; do
    name=$(basename "$dir")
    cases+=("$name")
    "$here/embed.sh" "$dir" >"$build/floor/$name.h"
    cc "${cflags[@]}" -include "$build/floor/$name.h" "$here/floor.c" -o "$build/floor/floor-$name"
done

# A scratch folder for one program and case: the case's data files.
scratch() {
    local d=$tmp/run/$1
    rm -rf "$d"
    mkdir -p "$d"
    for f in KESTOBAN.QVN GAS.STO; do [[ -f $here/cases/$2/$f ]] && cp "$here/cases/$2/$f" "$d/"; done
    echo "$d"
}

# Runs PROGRAM once in DIR with ANSWERS on standard input; leaves .stdout,
# .stderr and .status in DIR.
run_once() {
    local code=0
    (cd "$1" && "$3" <"$2" >.stdout 2>.stderr) || code=$?
    echo "$code" >"$1/.status"
}

# Where two files part: "differs at byte B, line L" or "ends early" (cmp's words, without the paths).
where() { cmp "$1" "$2" 2>&1 | head -n 1 | sed -e 's/^.* differ: /differs at /' -e 's/^cmp: EOF on [^ ]* /ends early /'; }

# Prints the first difference between what a run left in DIR and the folder
# EXPECTED, or nothing when they agree. The diagnostic line is held to being
# one line when one is expected (its text names a place in the source, which
# moves with unrelated edits); a difference in its text is only noted.
differs() {
    local d=$1 exp=$2 f
    [[ $(cat "$d/.status") == $(tr -dc 0-9 <"$exp/exit_status") ]] ||
        { echo "exit status $(cat "$d/.status"), expected $(cat "$exp/exit_status")"; return; }
    cmp -s "$d/.stdout" "$exp/console.txt" ||
        { echo "standard output $(where "$d/.stdout" "$exp/console.txt")"; return; }
    if [[ -f $exp/stderr.txt ]]; then
        [[ $(wc -l <"$d/.stderr") == 1 && $(wc -c <"$d/.stderr") -gt 1 ]] ||
            { echo "standard error is not one diagnostic line"; return; }
        cmp -s "$d/.stderr" "$exp/stderr.txt" || say "note: the diagnostic reads: $(cat "$d/.stderr")"
    elif [[ -s $d/.stderr ]]; then
        echo "wrote to standard error: $(head -c 200 "$d/.stderr")"
        return
    fi
    for f in "$exp"/*; do
        case $(basename "$f") in console.txt | exit_status | stderr.txt) continue ;; esac
        [[ -f $d/$(basename "$f") ]] || { echo "$(basename "$f") was not written"; return; }
        cmp -s "$d/$(basename "$f")" "$f" ||
            { echo "$(basename "$f") $(where "$d/$(basename "$f")" "$f")"; return; }
    done
    for f in "${outputs[@]}"; do
        [[ ! -f $d/$f || -f $exp/$f ]] || { echo "$f was written but is not expected"; return; }
    done
}

# Total instructions (Ir) of one run of PROGRAM in a fresh scratch folder.
instructions() {
    local d
    d=$(scratch callgrind "$1")
    (cd "$d" && valgrind --tool=callgrind --callgrind-out-file="$tmp/callgrind.out" "$3" <"$2" >/dev/null 2>&1) || true
    sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$tmp/callgrind.out"
}

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
group() { awk -v n="$1" 'BEGIN { s = sprintf("%d", n); r = ""; while (length(s) > 3) { r = "," substr(s, length(s) - 2) r; s = substr(s, 1, length(s) - 3) }; print s r }'; }

# --- the cases ---
rows=()
notes=()
differed=
for name in "${cases[@]}"; do
    answers=$here/cases/$name/answers.txt
    exp=$here/cases/$name/expected
    hdir=$(scratch "$name-halmor" "$name")
    fdir=$(scratch "$name-floor" "$name")
    floor=$build/floor/floor-$name
    say "$name: checking"
    run_once "$hdir" "$answers" "$bin"
    run_once "$fdir" "$answers" "$floor"
    why=$(differs "$fdir" "$exp")
    [[ -z $why ]] || { say "$name: the floor does not reproduce expected/: $why"; exit 1; }
    why=$(differs "$hdir" "$exp")
    if [[ -n $why ]]; then
        say "$name: halmor's output differs, not timed: $why"
        rows+=("| $name | output differs: $why | | | | | | | |")
        differed=1
        continue
    fi
    say "$name: timing $rounds rounds"
    read -r -a stats < <("$timer" -n "$rounds" -w "$warmup" -c "$(IFS=,; echo "${outputs[*]}")" \
        "$fdir" "$answers" "$floor" "$hdir" "$answers" "$bin" | paste -sd' ')
    [[ ${#stats[@]} == 24 ]] || { say "$name: the timer failed"; exit 1; }
    # stats: the floor's twelve figures, then halmor's (see timer.c)
    f=("${stats[@]:0:12}") h=("${stats[@]:12:12}")
    if [[ ${h[9]} != 0 || ${f[9]} != 0 ]]; then
        # A run that exits with the case's own status is no failure: the timer counts any non-zero status.
        [[ $(tr -dc 0-9 <"$exp/exit_status") != 0 ]] || notes+=("$name: some timed runs failed")
    fi
    ratio=$(awk -v a="${h[10]}" 'BEGIN { printf "%.2f", a }')
    hir=n/a fir=n/a
    if [[ -n $callgrind ]]; then
        say "$name: callgrind"
        hir=$(group "$(instructions "$name" "$answers" "$bin")")
        fir=$(group "$(instructions "$name" "$answers" "$floor")")
    fi
    rows+=("| $name | $(ms "${h[0]}") [$(ms "${h[1]}")–$(ms "${h[2]}")] | $(ms "${f[0]}") [$(ms "${f[1]}")–$(ms "${f[2]}")] | $ratio | $(group "${h[5]}") | $(group "${f[5]}") | ${h[7]} / ${f[7]} | $hir | $fir |")
    if [[ -n $hyperfine ]]; then
        say "$name: hyperfine"
        hyperfine --style basic --runs "$rounds" --warmup "$warmup" --export-markdown "$tmp/hf.md" \
            --prepare "cd '$hdir' && rm -f ${outputs[*]}" -n "halmor $name" "cd '$hdir' && exec '$bin' <'$answers' >.stdout 2>.stderr" \
            --prepare "cd '$fdir' && rm -f ${outputs[*]}" -n "floor $name" "cd '$fdir' && exec '$floor' <'$answers' >.stdout 2>.stderr" \
            -i >/dev/null 2>&1 && notes+=("hyperfine, $name (its own method, a rough check):" "" "$(cat "$tmp/hf.md")" "")
    fi
done

# --- the menu loop: one run writing DERRUN.DAT 10, 100 and 1,000 times ---
base="a-typical-ppm-derrun"
base_answers=$here/cases/$base/answers.txt
[[ $(tail -n 1 "$base_answers") == N ]] || { say "$base_answers no longer ends with the N of the run-file menu"; exit 1; }
loop_args=()
loop_check=
for n in "${loop_counts[@]}"; do
    a=$tmp/loops-$n.txt
    {
        head -n -1 "$base_answers"
        for ((i = 1; i < n; i++)); do printf 'Y\n1\n\n'; done # another file: DERRUN.DAT, default MTRYS
        echo N
    } >"$a"
    d=$(scratch "loops-$n" "$base")
    run_once "$d" "$a" "$bin"
    prompts=$(grep -c 'Do you want to create another file ?' "$d/.stdout" || true)
    why=
    [[ $(cat "$d/.status") == 0 && ! -s $d/.stderr ]] || why="status $(cat "$d/.status")"
    [[ -n $why || $prompts == "$n" ]] || why="$prompts menu loops, expected $n"
    # The run file stays open for the whole run: each loop appends one more complete copy.
    for ((i = 0; i < n; i++)); do cat "$here/cases/$base/expected/DERRUN.DAT"; done >"$tmp/loops-$n.DERRUN.DAT"
    [[ -n $why ]] || cmp -s "$d/HALOUT.DAT" "$here/cases/$base/expected/HALOUT.DAT" || why="HALOUT.DAT differs from $base's"
    [[ -n $why ]] || cmp -s "$d/DERRUN.DAT" "$tmp/loops-$n.DERRUN.DAT" || why="DERRUN.DAT is not $n copies of $base's"
    rm -f "$tmp/loops-$n.DERRUN.DAT"
    [[ -z $why ]] || loop_check="$n loops: $why"
    loop_args+=("$d" "$a" "$bin")
done
loop_rows=()
if [[ -n $loop_check ]]; then
    say "menu loop: not timed: $loop_check"
    loop_rows+=("| output differs: $loop_check | | | | | |")
    differed=1
else
    say "menu loop: timing $loop_rounds rounds"
    mapfile -t lstats < <("$timer" -n "$loop_rounds" -w 1 -c "$(IFS=,; echo "${outputs[*]}")" "${loop_args[@]}")
    [[ ${#lstats[@]} == "${#loop_counts[@]}" ]] || { say "menu loop: the timer failed"; exit 1; }
    first_ir=
    for i in "${!loop_counts[@]}"; do
        n=${loop_counts[$i]}
        read -r -a s <<<"${lstats[$i]}"
        per=— ir=n/a irper=—
        if [[ $i -gt 0 ]]; then
            per=$(awk -v d="${s[11]}" -v n="$n" -v m="${loop_counts[0]}" 'BEGIN { printf "%.1f", d / (n - m) }')
        fi
        if [[ -n $callgrind ]]; then
            say "menu loop: callgrind, $n loops"
            ir=$(instructions "$base" "$tmp/loops-$n.txt" "$bin")
            [[ -n $first_ir ]] || first_ir=$ir
            [[ $i -eq 0 ]] || irper=$(group $(((ir - first_ir) / (n - loop_counts[0]))))
            ir=$(group "$ir")
        fi
        loop_rows+=("| $n | $(ms "${s[0]}") [$(ms "${s[1]}")–$(ms "${s[2]}")] | $per | $(group "${s[5]}") | $ir | $irper |")
    done
fi

# --- the report ---
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
linked=$(file -b "$halmor" | grep -oE 'static-pie linked|statically linked|dynamically linked' || echo "linking unknown")
echo "### Whole-process runs, halmor against the floor"
echo
echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}, Linux $(uname -r); load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "(wall times stretch and ratios shrink towards 1 when other work shares the cores; Ir and RSS do not move)."
echo "halmor: \`${halmor#"$root"/}\` ($linked); floor: \`cc -O2 -static\`."
echo "$rounds rounds per case (plus $warmup warm-up), each one run of halmor and one of the floor in alternating order;"
echo "wall time from fork to wait4, median [first–third quartile] in ms; ratio: the median over the rounds of"
echo "halmor's time over the floor's in the same round; peak RSS is the median of ru_maxrss over the runs, in KiB;"
echo "faults are the median minor page faults; Ir is callgrind's total instruction count of one run."
echo
echo "| case | halmor ms | floor ms | ratio | halmor RSS KiB | floor RSS KiB | faults halmor / floor | halmor Ir | floor Ir |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
echo "### Menu loop: DERRUN.DAT written N times in one run"
echo
echo "The typical run ($base) with \"Do you want to create another file ?\" answered Y, then 1 and the"
echo "default trial molalities, N-1 times: DERRUN.DAT ends as N copies ($(group $(($(wc -c <"$here/cases/$base/expected/DERRUN.DAT") * ${loop_counts[-1]}))) bytes at ${loop_counts[-1]})."
echo "$loop_rounds rounds, the three runs in turns. Per loop: the time over the ${loop_counts[0]}-loop run in the same round"
echo "(median over the rounds), or the instructions over its count, divided by the extra loops."
echo
echo "| loops | median ms | µs per loop | peak RSS KiB | Ir | Ir per loop |"
echo "|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${loop_rows[@]}"
if [[ ${#notes[@]} -gt 0 ]]; then
    echo
    printf '%s\n' "${notes[@]}"
fi
if [[ -n $differed ]]; then
    say "some runs differ from their expected output and were not timed"
    exit 1
fi
