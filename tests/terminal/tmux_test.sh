#!/usr/bin/env bash
# The typical run typed at a real terminal: halmor in a tmux pane, each answer
# typed only once the question before it is on the screen. The run must end
# plainly and leave the files of the same run with its answers piped in.
# Usage: tmux_test.sh HALMOR RUN_FOLDER   (exit 77: skipped, tmux missing)
set -u
halmor=$1
run=$2
command -v tmux >/dev/null || { echo "tmux is not installed: the terminal test is skipped"; exit 77; }

source "$(dirname "$0")/tmux_support.sh"
mkdir "$work/typed" "$work/piped"
for d in typed piped; do cp "$run/KESTOBAN.QVN" "$run/GAS.STO" "$work/$d/"; done
(cd "$work/piped" && "$halmor" < "$run/answers.txt" > console.txt 2>&1) || { echo "the piped run failed"; exit 1; }

start_session "$work/typed" "$halmor"
while IFS= read -r answer || [[ -n $answer ]]; do
  type_answer "$answer"
done < "$run/answers.txt"

status=$(run_status "$work/typed")
[[ $status == 0 ]] || { echo "the typed run ended with status $status"; screen | tail -20; exit 1; }
fail=0
for f in HALOUT.DAT DERRUN.DAT DERRUN.GAS PLUVRUN.DAT PLUVRUN.GAS; do
  if [[ -f $work/piped/$f || -f $work/typed/$f ]]; then
    cmp -s "$work/piped/$f" "$work/typed/$f" || { echo "$f differs from the piped run's"; fail=1; }
  fi
done
# The screen shows the questions as the piped console does (the answers typed between them).
grep -q "Okay... I have some results for you" <(screen) || { echo "the closing message is not on the screen"; fail=1; }
(( fail == 0 )) && echo "typed at a terminal: the same files as the piped run"
exit $fail
