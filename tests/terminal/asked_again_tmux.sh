#!/usr/bin/env bash
# Answers a person must type again, at a real terminal: a typo at the first
# question (the banner stays where it is), then the typical run up to the pH
# question, where "8,65" and "8,65 250" are asked again and "8.65 250" is
# taken. The screen lines after each answer are compared whole.
# Usage: asked_again_tmux.sh HALMOR RUN_FOLDER   (exit 77: skipped, tmux missing)
set -u
halmor=$1
run=$2
command -v tmux >/dev/null || { echo "tmux is not installed: the terminal test is skipped"; exit 77; }

source "$(dirname "$0")/tmux_support.sh"
mkdir "$work/typed"
cp "$run/KESTOBAN.QVN" "$run/GAS.STO" "$work/typed/"
fail=0

# The screen from the last line that is the typed answer on.
after() { screen | awk -v a="$1" '$0 == a { n = NR } { line[NR] = $0 } END { for (k = n; k <= NR; ++k) print line[k] }'; }

# Types the answer and compares the screen from it on with the lines given.
expect_after() {
  local answer=$1 want=$2 got
  type_answer "$answer"
  got=$(after "$answer")
  if [[ $got != "$want" ]]; then
    echo "after \"$answer\" the screen shows:"; echo "$got"; echo "instead of:"; echo "$want"; fail=1
  fi
}

index_prompt='    Enter highest index number of component species from KESTOBAN file;
     e.g. if your system does not inculde any species with an index number
     greater than 32 (NH4+), enter 32 to spare yourself from having to
     enter all of the others after NH4+. Max index value is currently 70.'
ph_prompt='    Input pH and temperature in deg. C.'

start_session "$work/typed" "$halmor"
expect_after "abc" "abc
halmor: not an integer: \"abc\"; please type the answer again


$index_prompt"
banners=$(screen | grep -c "Program HALMOR")
[[ $banners == 1 ]] || { echo "the banner is on the screen $banners times"; fail=1; }

mapfile -t answers < "$run/answers.txt"
for (( k = 0; k < 40; ++k )); do type_answer "${answers[k]}"; done

expect_after "8,65" "8,65
halmor: \"8,65\" has a comma between digits and would be read as 8 and 65; please type the answer again, with 8.65 for a decimal or 8 65 for two values



$ph_prompt"
expect_after "8,65 250" "8,65 250
halmor: \"8,65 250\" has a comma between digits and would be read as 8 and 65; please type the answer again, with 8.65 for a decimal or 8 65 for two values



$ph_prompt"
expect_after "8.65 250" "8.65 250

    Is there a gas analysis ?"
for (( k = 41; k < ${#answers[@]}; ++k )); do type_answer "${answers[k]}"; done

status=$(run_status "$work/typed")
[[ $status == 0 ]] || { echo "the typed run ended with status $status"; screen | tail -20; exit 1; }
grep -q "^     pH =  8.650 at 250.00 deg. C.$(printf '\r')\$" "$work/typed/HALOUT.DAT" ||
  { echo "HALOUT.DAT does not hold pH 8.65 at 250 deg. C.:"; grep "pH =" "$work/typed/HALOUT.DAT"; fail=1; }
(( fail == 0 )) && echo "asked again at a terminal: 8,65 and 8,65 250 refused, 8.65 250 taken; the banner shown once"
exit $fail
