#!/usr/bin/env bash
# Runs the fetch-and-display benchmarks (bench/): Skein, curl and `lynx -dump` fetch a 5 MB
# text document and a 100,000-entry menu from a loopback server inside skein_bench, and the
# ratios of their times are printed at the end. The output is also kept in run/bench.txt.
#
#   scripts/run-bench.sh BINARY [benchmark options, e.g. --benchmark_repetitions=3]
#
# Use an optimised build without sanitizers (make bench builds build/ that way); figures
# from the sanitizer test build say little.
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

mkdir -p "$repo/run"
QT_QPA_PLATFORM=offscreen "$binary" "$@" 2>&1 | tee "$repo/run/bench.txt"
exit "${PIPESTATUS[0]}"
