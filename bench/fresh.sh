#!/usr/bin/env bash
# bench/fresh.sh: the wall time of the README's two commands on a fresh
# checkout, with the Debian packages already installed (their download is not
# counted; scripts/deps installs what is missing before anything is timed).
#
# A clean clone of the commit checked out here, in a temporary folder, then
#   1. examples/run.sh examples/answers/ppm-derrun.txt, from nothing (the
#      configure and the build of the program, then the run);
#   2. the same again, everything built (the budget: under a second);
#   3. scripts/test, from nothing (its own build folder: the configure, the
#      build of the program and the tests, and every test).
# Each is printed with its budget, and the status is 1 when one is over it.
# Run it on an idle machine: the figures are wall times.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps" build test

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/halmor"
git -C "$work/halmor" checkout -q "$(git -C "$root" rev-parse HEAD)"
cd "$work/halmor"
# the scratch folders of examples/run.sh and of the tests go with the clone
mkdir "$work/tmp"
export TMPDIR=$work/tmp

over=0
# timed BUDGET WHAT COMMAND...: runs the command (its output in $work/log)
# and prints its wall time beside the budget.
timed() {
    local budget=$1 what=$2 start end seconds
    shift 2
    start=$EPOCHREALTIME
    "$@" >>"$work/log" 2>&1 || { echo "bench/fresh.sh: '$*' failed:"; tail -n 20 "$work/log"; exit 1; }
    end=$EPOCHREALTIME
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
    printf '| %s | %s | %s |\n' "$what" "$seconds" "$budget"
    awk -v s="$seconds" -v b="$budget" 'BEGIN { exit !(s > b) }' && over=1
    return 0
}

echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), commit $(git rev-parse --short HEAD)"
echo
echo "| command, on a fresh checkout | seconds | budget |"
echo "|---|---:|---:|"
timed 40 "\`examples/run.sh examples/answers/ppm-derrun.txt\`, first run" \
    examples/run.sh examples/answers/ppm-derrun.txt
timed 1 "the same, second run" examples/run.sh examples/answers/ppm-derrun.txt
timed 150 "\`scripts/test\`, first run" scripts/test
exit "$over"
