#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz, beside the normal builds) and runs each
# one for FUZZ_SECONDS seconds (default 20) from its seeds in fuzz/corpus/<name>/, with the
# words of fuzz/dict/<name>.dict where there is one. New inputs the run finds go to a scratch
# folder, not into the tree; an input that breaks a target is kept as
# build-fuzz/artifacts/<name>-crash-... and the script fails.
#   FUZZ_SECONDS=600 bash scripts/run-fuzz.sh          every target ten minutes
#   FUZZ_TARGETS="line_reader cso_reply" bash ...      only these
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
jobs="${JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKEIN_FUZZ=ON -DSKEIN_SANITIZE=OFF -DSKEIN_TESTS=OFF -DSKEIN_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz

targets="${FUZZ_TARGETS:-$(cd fuzz && ls -1 ./*.cpp | sed 's|^\./||; s|\.cpp$||')}"
mkdir -p build-fuzz/artifacts
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=()
for name in $targets; do
  echo "== fuzz_$name: $seconds s"
  mkdir -p "$scratch/$name"
  # A target's own flags stand in its source, on a line "// fuzz-flags: ...".
  read -r -a flags <<<"$(sed -n 's|^// fuzz-flags: ||p' "fuzz/$name.cpp")"
  [ -f "fuzz/dict/$name.dict" ] && flags+=(-dict="fuzz/dict/$name.dict")
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS=suppressions=fuzz/lsan.supp \
      "build-fuzz/fuzz/fuzz_$name" "${flags[@]}" "$scratch/$name" "fuzz/corpus/$name" \
      -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="build-fuzz/artifacts/$name-" -print_final_stats=1 \
      >"$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    failed+=("$name")
  else
    grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$scratch/$name.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that broke: ${failed[*]} (inputs in build-fuzz/artifacts/)"
  exit 1
fi
