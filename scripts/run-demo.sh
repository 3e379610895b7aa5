#!/usr/bin/env bash
# Starts the bundled demo gopherhole on loopback and runs Skein against it.
#
#   scripts/run-demo.sh BINARY        run BINARY (normally build/skein) on the demo
#   scripts/run-demo.sh --serve       only start the servers, print their URLs, wait for ^C
#
# A real gophernicus serves a copy of demo/gopherhole on a free port of 127.0.0.1 and our
# small CSO server runs beside it on another. Skein gets its own working directory
# (run/tmp) and configuration directory (run/config) with a skein.ini pointing at the
# demo, so the user's own settings are never read or written. Both servers stop when
# Skein exits. This script installs nothing; `make run` sees to the packages.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -ne 1 ]; then
  echo "usage: $0 BINARY | --serve" >&2
  exit 2
fi
binary="$1"
if [ "$binary" != "--serve" ]; then
  [ -x "$binary" ] || { echo "run-demo: no program at $binary (run 'make build')" >&2; exit 1; }
  binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
fi

python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)"
gophernicus=/usr/sbin/gophernicus
for tool in "$gophernicus" "$(command -v systemd-socket-activate || true)"; do
  [ -n "$tool" ] && [ -x "$tool" ] || {
    echo "run-demo: gophernicus and systemd-socket-activate are needed (make deps)" >&2; exit 1; }
done

run="$repo/run"
mkdir -p "$run/tmp" "$run/config"

# Run as root, gophernicus serves as nobody: it gets a world-readable copy outside the
# (possibly private) source tree, in /tmp, which nobody can always enter.
if [ "$(id -u)" -eq 0 ]; then tmpbase=/tmp; else tmpbase="${TMPDIR:-/tmp}"; fi
served="$(mktemp -d "$tmpbase/skein-demo-XXXXXX")"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$served"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

root="$served/gopherhole"
cp -R "$repo/demo/gopherhole" "$root"
"$python" "$repo/demo/make-media.py" "$root"

# A free port of 127.0.0.1 for each demo server (below 10000 keeps the demo's URLs short).
free_port() {
  "$python" -c 'import random, socket
ports = list(range(1025, 10000)); random.shuffle(ports)
for p in ports:
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
    except OSError:
        continue
    finally:
        s.close()
    print(p)
    break'
}

wait_for_port() {  # port, what; waits at most 10 s
  local i
  for i in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "run-demo: the $2 did not start on port $1" >&2
  return 1
}

# The CSO server picks its own free port (below 10000 too) and reports it, so nothing can
# take it in between.
"$python" "$repo/demo/cso-server.py" --port 0 --port-file "$served/cso.port" &
pids+=($!)
for i in $(seq 100); do [ -s "$served/cso.port" ] && break; sleep 0.1; done
cso_port="$(cat "$served/cso.port" 2>/dev/null || true)"
[[ "$cso_port" =~ ^[0-9]+$ ]] || { echo "run-demo: the CSO server did not start" >&2; exit 1; }

# The home menu's CSO item points at that port.
sed -i "s/@CSO_PORT@/$cso_port/" "$root/gophermap"
chmod -R a+rX "$served"
chmod 755 "$root/cgi-bin/search"

# -no keeps documents in their own encoding: without it the server recodes Latin-1 text to
# UTF-8, and the client's Latin-1 reading would never be seen. -nf drops the server's menu
# footer, whose info lines would make the deliberately empty menu non-empty.
start_gopher_server() {  # port; the launcher's pid in $!
  local server=(systemd-socket-activate -a -l "127.0.0.1:$1" --inetd
                "$gophernicus" -h 127.0.0.1 -p "$1" -r "$root" -nv -no -nf)
  if [ "$(id -u)" -eq 0 ]; then
    # gophernicus refuses to serve as root.
    setpriv --reuid=nobody --regid=nogroup --clear-groups "${server[@]}" 2>"$run/gophernicus.log" &
  else
    "${server[@]}" 2>"$run/gophernicus.log" &
  fi
}
# Another program may take the port between the probe and the launcher's bind: try again.
port=""
for attempt in 1 2 3 4 5; do
  candidate="$(free_port)"
  [ -n "$candidate" ] || break
  start_gopher_server "$candidate"
  pid=$!
  if wait_for_port "$candidate" "Gopher server" 2>/dev/null && kill -0 "$pid" 2>/dev/null; then
    pids+=("$pid")
    port="$candidate"
    break
  fi
  kill "$pid" 2>/dev/null || true
done
[ -n "$port" ] || { echo "run-demo: the Gopher server did not start (see run/gophernicus.log)" >&2; exit 1; }

echo "Demo gopherhole:  gopher://127.0.0.1:$port/1/"
echo "CSO phone book:   127.0.0.1 port $cso_port"

# Skein's settings for the demo. The settings sections are written fresh each run (the
# port changes); bookmark sections of earlier demo runs are kept.
ini="$run/config/skein.ini"
bookmarks=""
if [ -f "$ini" ]; then
  bookmarks="$(awk '/^\[/ { keep = (tolower($0) ~ /^\[bookmark[0-9]+\]/) }
    keep { sub(/\r$/, ""); print }' "$ini")"
fi
{
  printf '[Host Information]\r\nhost=127.0.0.1\r\nport=%s\r\n' "$port"
  printf '[Telnet Application]\r\ntelnet=x-terminal-emulator -e telnet\r\n'
  printf 'tn3270=x-terminal-emulator -e telnet\r\n'
  printf '[Image Viewer]\r\nimageviewer=xdg-open\r\ndelimage=1\r\n'
  printf '[Startup]\r\nnewgopher=1\r\nopenbookmark=0\r\n'
  if [ -n "$bookmarks" ]; then printf '%s\n' "$bookmarks" | sed 's/$/\r/'; fi
} > "$ini.tmp"
mv "$ini.tmp" "$ini"

if [ "$binary" = "--serve" ]; then
  echo "Serving until interrupted (^C)."
  wait "${pids[@]}"
  exit 0
fi

status=0
( cd "$run/tmp" && TEMP="$run/tmp" XDG_CONFIG_HOME="$run/config" "$binary" ) || status=$?
exit "$status"
