#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   fuzz/run.sh [SECONDS_PER_TARGET] [PROCESSES]
# Findings (crash-*, leak-*, timeout-*) land in fuzz/findings/; the corpora
# grow in a scratch copy, so the seeds in fuzz/corpus/ stay as committed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# A whole run flushes its bulletins to the disk; in memory that costs nothing.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
processes=${2:-1}
cmake -S . -B build-fuzz -DQUINTARO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target config_fuzz run_fuzz template_fuzz >/dev/null
mkdir -p fuzz/findings
fork=()
[ "$processes" -gt 1 ] && fork=(-fork="$processes")
status=0
for target in config_fuzz run_fuzz template_fuzz; do
  corpus=$(mktemp -d)
  log=$(mktemp)
  cp fuzz/corpus/"${target%_fuzz}"/* "$corpus"/
  echo "== $target: ${seconds}s, $processes process(es)"
  if ! ./build-fuzz/$target -max_total_time="$seconds" -max_len=65536 -timeout=20 \
      -rss_limit_mb=4096 "${fork[@]}" -artifact_prefix=fuzz/findings/ "$corpus" >"$log" 2>&1; then
    status=1
    grep -aE "ERROR|SUMMARY|Test unit written" "$log" || tail -n 20 "$log"
  fi
  grep -aE "^#[0-9]+" "$log" | tail -n 1
  rm -rf "$corpus" "$log"
done
exit $status
