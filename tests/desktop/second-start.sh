#!/usr/bin/env bash
# Runs inside xvfb-run with openbox: the real program started with a search address, then a
# second start with a CSO address while the first still runs. Prints one "key value" line per
# observation for the test to check; the test judges, this script only watches.
# Usage: second-start.sh SKEIN FIRST_ADDRESS SECOND_ADDRESS BAD_ADDRESS
set -u
skein=$1 first_address=$2 second_address=$3 bad_address=$4

openbox >/dev/null 2>&1 &
wm=$!
cleanup() { kill "$wm" 2>/dev/null; [ -n "${first:-}" ] && kill "$first" 2>/dev/null; }
trap cleanup EXIT

"$skein" "$first_address" &
first=$!
echo "first-pid $first"

# The search item asks for its words in a dialog of the first program.
dialog=$(xdotool search --sync --all --pid "$first" --name '^Search$' | head -n 1)
echo "first-dialog $( [ -n "$dialog" ] && echo Search )"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
xdotool type "gopher"
xdotool key Return

"$skein" "$second_address"
echo "second-exit $?"

# The handed-over CSO item asks for a name in a dialog of the first program, in front.
cso=$(xdotool search --sync --all --pid "$first" --name '^CSO Name Server$' | head -n 1)
echo "handed-dialog $( [ -n "$cso" ] && echo 'CSO Name Server' )"
active_pid=$(xdotool getactivewindow getwindowpid 2>/dev/null)
echo "active-is-first $( [ "$active_pid" = "$first" ] && echo yes || echo no )"
echo "frames $(xdotool search --name '^Skein for Windows$' | wc -l)"
xdotool windowactivate --sync "$cso" >/dev/null 2>&1
xdotool key Escape

# An address the running program cannot open is told there, and the start still ends well.
"$skein" "$bad_address"
echo "bad-exit $?"
sorry=$(xdotool search --sync --all --pid "$first" --name '^Sorry!$' | head -n 1)
echo "bad-told $( [ -n "$sorry" ] && echo 'Sorry!' )"
xdotool windowactivate --sync "$sorry" >/dev/null 2>&1
xdotool key Return

frame=$(xdotool search --sync --all --pid "$first" --name '^Skein for Windows$' | head -n 1)
wmctrl -i -c "$frame"
wait "$first"
echo "first-exit $?"
first=
