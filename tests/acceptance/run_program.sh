#!/usr/bin/env bash
# run_program.sh HALMOR [RUNS_DIR]: every acceptance run through a built
# program, as a user runs it: the run's data files copied to a scratch folder,
# the program started there with answers.txt on standard input, and the
# console, the exit status and every file it leaves compared byte for byte
# with expected/. A plain stop writes nothing to standard error; a run ended
# by a diagnostic writes one line. RUNS_DIR defaults to the runs beside this
# script. Exit 0 when every run agrees.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: run_program.sh HALMOR [RUNS_DIR]" >&2; exit 64; }
program=$(readlink -f "$1")
runs=${2:-$here/runs}
[[ -x $program ]] || { echo "run_program.sh: $1 is not a program" >&2; exit 64; }

starts=(KESTOBAN.QVN GAS.STO HALOUT.DAT DERRUN.DAT)         # files a run may start with
written=(HALOUT.DAT DERRUN.DAT DERRUN.GAS PLUVRUN.DAT PLUVRUN.GAS)
passes=0 fails=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# differs GOT WANT: says where two files first differ, or fails when they agree.
differs() {
    cmp -s "$1" "$2" && return 1
    local said line
    said=$(cmp "$1" "$2" 2>&1)
    if [[ $said == *"EOF on $1"* ]]; then
        printf 'its end: it stops after %s lines, expected %s' "$(wc -l <"$1")" "$(wc -l <"$2")"
        return 0
    elif [[ $said == *"EOF on $2"* ]]; then
        printf 'its end: it goes on after %s lines' "$(wc -l <"$2")"
        return 0
    fi
    line=$(sed -n 's/.* line \([0-9]*\).*/\1/p' <<<"$said")
    printf 'line %s\n    got:      %s\n    expected: %s' "$line" \
        "$(sed -n "${line}p" "$1" | cat -A)" "$(sed -n "${line}p" "$2" | cat -A)"
}

for run in "$runs"/*/; do
    name=$(basename "$run")
    dir=$scratch/$name
    mkdir "$dir"
    for f in "${starts[@]}"; do
        [[ -f $run/$f ]] && cp "$run/$f" "$dir/"
    done
    status=0
    (cd "$dir" && timeout -k 2 30 "$program" <"$run/answers.txt" >"$scratch/console" 2>"$scratch/stderr") || status=$?
    want=$(<"$run/expected/exit_status")
    why=""
    if [[ $status != "$want" ]]; then
        why="exit status $status, expected $want"
    elif [[ $status == 0 && -s $scratch/stderr ]]; then
        why="a plain stop wrote to standard error: $(head -c 200 "$scratch/stderr")"
    elif [[ $status != 0 && $(wc -l <"$scratch/stderr") != 1 ]]; then
        why="the diagnostic is not one line: $(head -c 300 "$scratch/stderr")"
    elif where=$(differs "$scratch/console" "$run/expected/console.txt"); then
        why="the console differs at $where"
    else
        for f in "${written[@]}"; do
            if [[ -f $run/expected/$f ]]; then
                if [[ ! -f $dir/$f ]]; then
                    why="$f was not written"
                elif where=$(differs "$dir/$f" "$run/expected/$f"); then
                    why="$f differs at $where"
                fi
            elif [[ -f $dir/$f ]] && ! { [[ -f $run/$f ]] && cmp -s "$dir/$f" "$run/$f"; }; then
                # only a file the run started with may be there, unchanged
                why="$f was written but should not be"
            fi
            [[ -z $why ]] || break
        done
    fi
    if [[ -z $why ]]; then
        passes=$((passes + 1))
    else
        fails=$((fails + 1))
        echo "FAIL $name: $why"
    fi
    rm -rf "$dir"
done

echo "acceptance: $passes passed, $fails failed"
[[ $fails == 0 && $passes -gt 0 ]]
