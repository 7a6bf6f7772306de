# Helpers of the terminal tests: halmor in a tmux pane of its own server,
# answers typed only once the question before them is on the screen.
# Source it, then: start_session FOLDER HALMOR; type_answer TEXT; screen.

sock="halmor-test-$$"
work=$(mktemp -d)
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"; rm -rf "$work"; }
trap cleanup EXIT

# Starts halmor in FOLDER, in a pane wide enough for every line it writes;
# its exit status lands in FOLDER/status. Returns once the first question is shown.
start_session() {
  tmux -L "$sock" -f /dev/null new-session -d -s t -x 200 -y 50 \
    "cd '$1' && '$2'; echo \$? > status; sleep 30"
  settle 0
}

# The pane with its history, wrapped lines joined, empty lines at the end dropped.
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

# Types one answer and Enter, then waits for what follows it.
type_answer() {
  local before
  before=$(screen | wc -c)
  tmux -L "$sock" send-keys -t t -l -- "$1"
  tmux -L "$sock" send-keys -t t Enter
  settle $(( before + ${#1} + 1 ))
}

# Waits for the run in FOLDER to end; its exit status, or "none".
run_status() {
  for _ in $(seq 100); do [[ -f $1/status ]] && break; sleep 0.1; done
  if [[ -f $1/status ]]; then cat "$1/status"; else echo none; fi
}
