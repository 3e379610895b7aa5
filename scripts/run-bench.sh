#!/usr/bin/env bash
# Runs the benchmarks (bench/): Skein, curl and `lynx -dump` fetch menus, documents and a
# large binary from a loopback server inside skein_bench, and Skein's start-up is timed as a
# whole process. Every target row is printed at the end as a ratio of medians, with the
# machine's load before and after. The output is also kept in run/bench.txt.
#
#   scripts/run-bench.sh BINARY [benchmark options, e.g. --benchmark_filter=menu]
#
# Use an optimised build without sanitizers (make bench builds build/ that way); figures
# from the sanitizer test build say little. The in-process items run on Qt's offscreen
# platform. Start-up runs under an X server: the one in DISPLAY, or else a private Xvfb with
# openbox that this script starts and stops (offscreen when neither is there).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 BINARY [benchmark options]" >&2
  exit 2
fi
binary="$1"
shift
if [ ! -x "$binary" ]; then
  echo "run-bench: no benchmark program at $binary; libbenchmark-dev is needed (make deps)" >&2
  exit 1
fi
for tool in curl lynx; do
  command -v "$tool" >/dev/null || { echo "run-bench: $tool is needed (make deps)" >&2; exit 1; }
done

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  # A display number nobody uses, told by its lock file.
  for n in $(seq 90 140); do [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }; done
  if [ -n "${display:-}" ]; then
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
    export DISPLAY="$display"
    if command -v openbox >/dev/null; then
      openbox >/dev/null 2>&1 &
      pids+=($!)
      sleep 0.5
    fi
  fi
fi

mkdir -p "$repo/run"
{
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; display ${DISPLAY:-none}"
  status=0
  QT_QPA_PLATFORM=offscreen "$binary" "$@" 2>&1 || status=$?
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit $status
} | tee "$repo/run/bench.txt"
exit "${PIPESTATUS[0]}"
