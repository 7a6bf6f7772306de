#!/usr/bin/env bash
# embed.sh CASE_DIR: prints the C header that bench/floor.c is compiled with for
# one benchmark case, made from CASE_DIR/expected/:
#   console.txt   the bytes of standard output        -> floor_console
#   exit_status   the run's status                     -> floor_status
#   stderr.txt    the diagnostic line, when there is one -> floor_diagnostic
#   every other file: a file the run leaves, by name   -> floor_files[]
set -euo pipefail
[[ $# -eq 1 && -d $1/expected ]] || { echo "usage: embed.sh CASE_DIR (with an expected/ folder)" >&2; exit 2; }
exp=$1/expected

# A byte array of a file's bytes, 16 to a line, followed by a 0 that is not counted (so that an empty
# file still makes an array): the size is sizeof - 1.
array() {
    echo "static const unsigned char $1[] = {"
    od -An -v -tx1 "$2" | sed -e 's/^ *//' -e 's/ *$//' -e 's/\([0-9a-f][0-9a-f]\)/0x\1,/g' -e 's/^/    /'
    echo "    0};"
    echo "static const size_t $1_size = sizeof $1 - 1;"
}

echo "/* Made by bench/embed.sh from $(basename "$1")/expected; do not edit. */"
echo "#define FLOOR_CASE 1"
echo "#include <stddef.h>"
array floor_console "$exp/console.txt"
array floor_diagnostic "$( [[ -f $exp/stderr.txt ]] && echo "$exp/stderr.txt" || echo /dev/null)"
echo "static const int floor_status = $(tr -dc 0-9 <"$exp/exit_status");"

names=()
for f in "$exp"/*; do
    case $(basename "$f") in console.txt | exit_status | stderr.txt) continue ;; esac
    names+=("$(basename "$f")")
done
i=0
for n in "${names[@]}"; do
    array "floor_file_$i" "$exp/$n"
    i=$((i + 1))
done
echo "struct floor_file { const char* name; const unsigned char* bytes; size_t size; };"
echo "static const struct floor_file floor_files[] = {"
i=0
for n in "${names[@]}"; do
    echo "    {\"$n\", floor_file_$i, sizeof floor_file_$i - 1},"
    i=$((i + 1))
done
[[ ${#names[@]} -gt 0 ]] || echo '    {"", floor_console, 0},'
echo "};"
echo "static const size_t floor_file_count = ${#names[@]};"
