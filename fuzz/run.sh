#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   fuzz/run.sh [SECONDS_PER_TARGET] [WORKERS]
# Findings (crash-*, leak-*, timeout-*) land in fuzz/findings/; the corpora
# grow in a scratch copy, so the seeds in fuzz/corpus/ stay as committed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
cmake -S . -B build-fuzz -DQUINTARO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target config_fuzz run_fuzz >/dev/null
mkdir -p fuzz/findings
for target in config_fuzz run_fuzz; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/"${target%_fuzz}"/* "$corpus"/
  echo "== $target: ${seconds}s x $workers"
  ./build-fuzz/$target -max_total_time="$seconds" -max_len=65536 -timeout=20 \
    -rss_limit_mb=4096 -jobs="$workers" -workers="$workers" \
    -artifact_prefix=fuzz/findings/ "$corpus" 2>&1 | grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs|ERROR|SUMMARY|crash-|stat::" | tail -5
  rm -rf "$corpus"
done
if ls fuzz/findings/* >/dev/null 2>&1; then
  echo "findings:"; ls fuzz/findings; exit 1
fi
