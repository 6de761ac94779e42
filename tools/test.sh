#!/usr/bin/env bash
# Builds and runs every test: a normal build, a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded run of each fuzz target.
# One stage alone: tools/test.sh normal | sanitize | fuzz
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/deps.sh
jobs=$(nproc)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(normal sanitize fuzz)

run_stage() {
  local name=$1 dir=$2; shift 2
  echo "== $name build"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

for stage in "${stages[@]}"; do
  case "$stage" in
    normal)   run_stage normal build ;;
    sanitize) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
              run_stage sanitize build-asan -DVELM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug ;;
    fuzz)
      echo "== fuzz build"
      CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELM_FUZZ=ON -DVELM_TESTS=OFF \
          -DVELM_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build build-fuzz -j "$jobs"
      shopt -s nullglob
      for f in build-fuzz/fuzz/*_fuzz; do
        echo "== fuzz $(basename "$f")"
        mkdir -p "build-fuzz/corpus/$(basename "$f")"
        seeds=()  # shipped seeds, read but never written
        [ -d "fuzz/corpus/$(basename "$f")" ] && seeds=("fuzz/corpus/$(basename "$f")")
        "$f" -max_total_time="${VELM_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 \
             "build-fuzz/corpus/$(basename "$f")" "${seeds[@]}" 2>&1 | tail -n 3
      done ;;
    *) echo "unknown stage: $stage" >&2; exit 2 ;;
  esac
done
echo "all test stages passed"
