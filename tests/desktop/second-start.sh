#!/usr/bin/env bash
# Runs inside xvfb-run with openbox: the real program started with a search address, then a
# second start with a CSO address while the first still asks for the search words and another
# program has the focus, a third with a menu address, one more that names the display on its
# command line, then one with an address that is not a gopher:// one; at last two starts at the same moment. A stale socket waits where the
# first program keeps its own. Prints one "key value" line per observation on stdout for the
# test to check (the test judges, this script only watches) and its progress on stderr. Every
# wait is bounded: a run that gets stuck says what it waited for and ends.
# Usage: second-start.sh SKEIN FIRST_ADDRESS SECOND_ADDRESS MENU_ADDRESS BAD_ADDRESS
set -u
skein=$1 first_address=$2 second_address=$3 menu_address=$4 bad_address=$5
# Seconds any one wait may take; a start under the sanitizers on a busy machine is slow.
patience=${SECOND_START_PATIENCE:-30}

step() { echo "second-start: $*" >&2; }
give_up() {
  step "gave up: $*"
  exit 1
}

# Retries the command every tenth of a second until it succeeds or the patience runs out.
within_patience() {
  local end=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The id of the window of process pid with exactly this title, once there is one.
window_of() {
  local pid=$1 title=$2 id=
  found() {
    id=$(xdotool search --all --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$id" ]
  }
  within_patience found || give_up "no window '$title' of process $pid after ${patience}s"
  echo "$id"
}
window_of_first() { window_of "$first" "$1"; }

# Keys go to the window with the input focus: make it this one and wait until it is.
focus() {
  has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" >/dev/null 2>&1
    return 1
  }
  within_patience has_focus "$1" || give_up "window $1 did not get the focus in ${patience}s"
}

first_is_active() { [ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" = "$first" ]; }

ended() { ! kill -0 "$1" 2>/dev/null; }

# Has the window manager close the frame of process pid and waits until the process ended. A
# window the manager has not mapped yet is not its to close: wait until it shows.
close_frame() {
  local pid=$1 frame=$2
  shown() { xwininfo -id "$frame" 2>/dev/null | grep -q 'Map State: IsViewable'; }
  within_patience shown || give_up "the frame $frame of process $pid did not show in ${patience}s"
  wmctrl -i -c "$frame"
  within_patience ended "$pid" || give_up "process $pid still runs ${patience}s after its frame was closed"
}

openbox >/dev/null 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2>/dev/null
  local pid
  for pid in "${other:-}" "${first:-}" "${twin_a:-}" "${twin_b:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
}
trap cleanup EXIT
# Activation needs the window manager: wait until it has taken the screen.
within_patience wm_runs || give_up "openbox did not take the screen in ${patience}s"
step "openbox runs"

# A crash left a socket where the program keeps its own for this display; nobody answers it.
socket_dir=$XDG_RUNTIME_DIR/skein
stale=$socket_dir/x11-$DISPLAY.socket
mkdir -p -m 0700 "$socket_dir"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$stale" ||
  give_up "could not leave a stale socket at $stale"
answers() { python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$1" 2>/dev/null; }

"$skein" "$first_address" &
first=$!
echo "first-pid $first"

# The search item asks for its words in a dialog of the first program: its start-up is still
# under way, and it has already taken the place of the stale socket.
dialog=$(window_of_first 'Search') || exit 1
echo "first-dialog Search"
step "search dialog $dialog"
echo "socket-taken $(answers "$stale" && echo yes || echo no)"

# Another program has the focus when the second start comes, as a browser would.
xmessage -name other-program "another program" &
other=$!
other_window=
other_shown() {
  other_window=$(xdotool search --classname '^other-program$' 2>/dev/null | head -n 1)
  [ -n "$other_window" ]
}
within_patience other_shown || give_up "the other program showed no window in ${patience}s"
focus "$other_window"
step "another program has the focus"

# A start that hands its address over ends at once, even while the running program waits in
# a dialog; one that hangs is cut short.
timeout "$patience" "$skein" "$second_address"
echo "second-exit $?"
step "second start ended"
echo "frames-meanwhile $(xdotool search --name '^Skein for Windows$' | wc -l)"
# It has come to the front at once, with its dialog still waiting.
echo "in-front-meanwhile $(within_patience first_is_active && echo yes || echo no)"

# The handed-over address waits until the search dialog is answered.
focus "$dialog"
xdotool type "gopher"
xdotool key Return
step "search words typed"

# The handed-over CSO item asks for a name in a dialog of the first program, in front.
cso=$(window_of_first 'CSO Name Server') || exit 1
echo "handed-dialog CSO Name Server"
step "CSO dialog $cso"
echo "active-is-first $(within_patience first_is_active && echo yes || echo no)"
echo "frames $(xdotool search --name '^Skein for Windows$' | wc -l)"
focus "$cso"
xdotool key Escape

# A menu opens inside the frame, with no window of its own to take the focus: the frame itself
# must come to the front. The start that hands it over ends before it loads any of Qt: the
# dynamic loader's own account of the libraries it loaded says so.
focus "$other_window"
loader_trace=$(mktemp -d)
LD_DEBUG=libs LD_DEBUG_OUTPUT="$loader_trace/libs" timeout "$patience" "$skein" "$menu_address"
echo "menu-exit $?"
if ! ls "$loader_trace"/libs.* >/dev/null 2>&1; then
  echo "menu-start-loaded-qt unknown: the loader wrote no account"
elif grep -qh 'calling init: .*libQt6' "$loader_trace"/libs.*; then
  echo "menu-start-loaded-qt yes"
else
  echo "menu-start-loaded-qt no"
fi
rm -rf "$loader_trace"
echo "menu-in-front $(within_patience first_is_active && echo yes || echo no)"
step "menu handed over"

# A display named on the command line is the one whose program gets the address, whatever
# DISPLAY says; Qt's options before the address do not hide it. A start that went to the
# display of DISPLAY would find no X server there and fail.
DISPLAY=:4999 timeout "$patience" "$skein" -display "$DISPLAY" -style Fusion "$menu_address"
echo "display-option-exit $?"
step "menu handed over with -display"

# An address the running program cannot open is told there, and the start still ends well.
timeout "$patience" "$skein" "$bad_address"
echo "bad-exit $?"
sorry=$(window_of_first 'Sorry!') || exit 1
echo "bad-told Sorry!"
step "message box $sorry"
focus "$sorry"
xdotool key Return

frame=$(window_of_first 'Skein for Windows') || exit 1
# The class a task bar matches against the desktop entry's StartupWMClass.
echo "wm-class $(xprop -id "$frame" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS.*", "\(.*\)"$/\1/p')"
close_frame "$first" "$frame"
step "frame closed"
wait "$first"
echo "first-exit $?"
first=

# Two starts at the same moment make one program: one of them hands its address to the other
# and ends.
"$skein" "$menu_address" &
twin_a=$!
"$skein" "$menu_address" &
twin_b=$!
one_twin_ended() { ended "$twin_a" || ended "$twin_b"; }
if within_patience one_twin_ended; then
  if ended "$twin_a"; then handed=$twin_a program=$twin_b; else handed=$twin_b program=$twin_a; fi
  wait "$handed"
  echo "twin-exit $?"
  twin_frame=$(window_of "$program" 'Skein for Windows') || exit 1
  close_frame "$program" "$twin_frame"
  twin_a= twin_b=
else
  echo "twin-exit none: both run"
fi
step "twins done"
