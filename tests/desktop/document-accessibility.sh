#!/usr/bin/env bash
# Runs inside dbus-run-session and xvfb-run with openbox: the accessibility bus is started as
# a desktop starts it, the real program shows a document, and what a screen reader reads of
# the document view over AT-SPI is printed, before and after keys the user presses. Prints
# one "key value" line per observation (values as JSON) for the test to check; the test
# judges, this script only watches.
# Usage: document-accessibility.sh SKEIN DOCUMENT_ADDRESS
set -u
skein=$1 address=$2

openbox >/dev/null 2>&1 &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
cleanup() { kill "$wm" "$bus" 2>/dev/null; [ -n "${app:-}" ] && kill "$app" 2>/dev/null; }
trap cleanup EXIT

# Qt serves AT-SPI once the desktop says a screen reader runs; this says it for this program.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$skein" "$address" &
app=$!

frame=$(xdotool search --sync --all --pid "$app" --name '^Skein for Windows$' | head -n 1)
xdotool windowactivate --sync "$frame" >/dev/null 2>&1

# read_view LABEL: prints the document view's text, caret and selection as label-* lines,
# waiting until the view holds its document's last line.
read_view() {
  python3 - "$1" <<'PY'
import json, subprocess, sys, time

label = sys.argv[1]

def call(address, dest, path, iface, method, *args):
    cmd = ['busctl', '--json=short', '--address=' + address if address else '--user',
           '--', 'call', dest, path, iface, method, *map(str, args)]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=10)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.strip())
    return json.loads(out.stdout)['data']

def prop(address, dest, path, iface, name):
    cmd = ['busctl', '--json=short', '--address=' + address, 'get-property', dest, path, iface, name]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=10)
    return json.loads(out.stdout)['data']

ACC = 'org.a11y.atspi.Accessible'
TEXT = 'org.a11y.atspi.Text'

def views(address):
    found = []
    apps = call(address, 'org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root', ACC, 'GetChildren')[0]
    todo = list(apps)
    while todo:
        dest, path = todo.pop()
        interfaces = call(address, dest, path, ACC, 'GetInterfaces')[0]
        if 'org.a11y.atspi.EditableText' in interfaces and TEXT in interfaces:
            found.append((dest, path))
        todo.extend(call(address, dest, path, ACC, 'GetChildren')[0])
    return found

deadline = time.time() + 30
address = None
found = []
text = ''
problem = ''
while True:
    try:
        address = address or call(None, 'org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress')[0]
        found = views(address)
        if found:
            dest, path = found[0]
            text = call(address, dest, path, TEXT, 'GetText', 'ii', 0, -1)[0]
            if 'third' in text:
                break
    except (RuntimeError, KeyError, ValueError, subprocess.TimeoutExpired) as e:
        problem = str(e)
    if time.time() > deadline:
        print(label + '-found no')
        print(label + '-problem ' + json.dumps(problem or text))
        sys.exit(0)
    time.sleep(0.3)

def say(key, value):
    print(label + '-' + key + ' ' + json.dumps(value))

say('views', len(found))
say('role', call(address, dest, path, ACC, 'GetRoleName')[0])
say('text', text)
say('count', prop(address, dest, path, TEXT, 'CharacterCount'))
say('caret', prop(address, dest, path, TEXT, 'CaretOffset'))
say('selections', call(address, dest, path, TEXT, 'GetNSelections')[0])
say('selection', call(address, dest, path, TEXT, 'GetSelection', 'i', 0))
line = call(address, dest, path, TEXT, 'GetTextAtOffset', 'iu', 22, 5)  # line start boundary
say('line', line)
PY
}

read_view shown
# The user selects the second line with the keyboard and moves on with the caret.
xdotool key ctrl+Home Down shift+End
read_view selected
xdotool key Down
read_view moved

wmctrl -i -c "$frame"
wait "$app"
echo "exit $?"
app=
