#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, builds
# halmor when needed and runs it once in a fresh scratch folder that holds
# copies of the sample KESTOBAN.QVN and GAS.STO.
#
#   examples/run.sh                                  answer the questions at the terminal
#   examples/run.sh examples/answers/ppm-derrun.txt  feed a prepared answer file
#
# Afterwards it prints the scratch folder and the files the run left there.
# The exit status is halmor's: 0 for a plain stop, 2 for a run ended by a diagnostic.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
bin="$root/build/release/halmor"

if [[ $# -gt 1 ]]; then
    echo "usage: $0 [answer-file]" >&2
    exit 64
fi
answers=""
if [[ $# -eq 1 ]]; then
    if [[ ! -f "$1" ]]; then
        echo "$0: no answer file $1" >&2
        exit 66
    fi
    answers="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
fi

# The Debian packages the program needs, installed when they are missing
# (scripts/deps says how; it stops with the command to run when it cannot).
"$root/scripts/deps" build || exit 1

# Configure when the build folder is not configured, then an incremental build
# of the program alone (a no-op when it is up to date). A configure that never
# finished leaves a cache without the generated build files, and a folder
# configured for another generator than the preset's Ninja cannot be built
# by it: either is configured again, afresh. A configure that fails drops its
# cache, so that the next run starts that folder afresh. The build's progress
# shows on standard error.
(
    cd "$root"
    dir=build/release
    if [[ ! -f $dir/build.ninja ]] || ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt" 2>/dev/null; then
        echo "$0: configuring the release build" >&2
        rm -f "$dir/CMakeCache.txt"
        cmake --preset release >&2 || {
            rm -f "$dir/CMakeCache.txt"
            exit 1
        }
    fi
    cmake --build --preset release --target halmor >&2
) || {
    echo "$0: the build failed" >&2
    exit 1
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/halmor-run.XXXXXX")"
cp "$here/KESTOBAN.QVN" "$here/GAS.STO" "$scratch/"

status=0
if [[ -n "$answers" ]]; then
    (cd "$scratch" && "$bin" <"$answers") || status=$?
else
    (cd "$scratch" && "$bin") || status=$?
fi

echo
echo "halmor ended with status $status in $scratch"
echo "files the run left there (besides the copies of KESTOBAN.QVN and GAS.STO):"
found=0
for f in "$scratch"/*; do
    name="$(basename "$f")"
    [[ "$name" == KESTOBAN.QVN || "$name" == GAS.STO ]] && continue
    printf '  %-12s %8d bytes\n' "$name" "$(wc -c <"$f")"
    found=1
done
[[ $found -eq 1 ]] || echo "  (none)"
exit "$status"
