#!/usr/bin/env bash
# The typical run typed at a real terminal: halmor in a tmux pane, each answer
# typed only once the question before it is on the screen. The run must end
# plainly and leave the files of the same run with its answers piped in.
# Usage: tmux_test.sh HALMOR RUN_FOLDER   (exit 77: skipped, tmux missing)
set -u
halmor=$1
run=$2
command -v tmux >/dev/null || { echo "tmux is not installed: the terminal test is skipped"; exit 77; }

work=$(mktemp -d)
sock="halmor-test-$$"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/typed" "$work/piped"
for d in typed piped; do cp "$run/KESTOBAN.QVN" "$run/GAS.STO" "$work/$d/"; done
(cd "$work/piped" && "$halmor" < "$run/answers.txt" > console.txt 2>&1) || { echo "the piped run failed"; exit 1; }

tmux -L "$sock" -f /dev/null new-session -d -s t -x 160 -y 50 \
  "cd '$work/typed' && '$halmor'; echo \$? > status; sleep 30"
screen() { tmux -L "$sock" capture-pane -p -J -S -2000 -t t | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# Waits until the screen holds more than `before` characters and stays so
# for a while: the next question is on it. A read that takes a second line
# (the title) shows no new question; the wait then ends after two seconds.
settle() {
  local before=$1 last=-1 same=0 waited=0 now
  while (( waited < 100 )); do
    now=$(screen | wc -c)
    if (( now > before && now == last )); then
      (( ++same >= 4 )) && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.02
    (( ++waited ))
  done
  return 0
}

settle 0
while IFS= read -r answer || [[ -n $answer ]]; do
  before=$(screen | wc -c)
  tmux -L "$sock" send-keys -t t -l -- "$answer"
  tmux -L "$sock" send-keys -t t Enter
  settle $(( before + ${#answer} + 1 ))
done < "$run/answers.txt"

for _ in $(seq 100); do [[ -f $work/typed/status ]] && break; sleep 0.1; done
[[ -f $work/typed/status ]] || { echo "the typed run did not end"; screen | tail -20; exit 1; }
status=$(cat "$work/typed/status")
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
