#!/usr/bin/env bash
# Benchmark: whole quintaro runs against the floor of reading the users file
# once (cat USERS > /dev/null), warm page cache, stdout to /dev/null.
#
#   bench/run.sh [BUILD_DIR] [WORK_DIR]
#
# Prints, per users file: median wall time of quintaro and of cat over
# RUNS runs each (default 15, after 2 to warm up), their ratio, and
# quintaro's peak resident memory (GNU time, Debian package time). The
# commands are timed in turn, round after round (bench/interleave.py), so
# that the machine's other work falls on all of them alike. Besides
# realistic counts, the patterns: sorted, reverse-sorted, all-equal,
# organ-pipe, the middle-pivot adversary, a city of its own for every record
# (distinct), and such cities chosen to collide in a linear hash
# (colliding). Each pattern's rounds also run the realistic board of the
# same size, for the pattern's time against it (vs_realistic). CORES=2 runs
# everything on two cores only, as on the smallest machines; SIZES and
# PATTERN_SIZES choose the files, PATTERNS the patterns.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
work=$(realpath -m "${2:-/tmp/quintaro-bench}")
runs=${RUNS:-15}
sizes=${SIZES:-"32767 1000000 5000000"}
pattern_sizes=${PATTERN_SIZES:-"1000000 5000000"}
command -v /usr/bin/time >/dev/null || { echo "bench: GNU time is needed (apt-get install time)"; exit 2; }
pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "0-$((CORES - 1))")

mkdir -p "$work"
config='USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nSEPARATE\r\nBLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n'

"$build/quintaro-progress-bench"
printf '%-10s %-9s %11s %9s %7s %10s %9s %12s %12s\n' pattern records quintaro_ms cat_ms ratio peak_MiB bytes/rec realistic_ms vs_realistic
board() { # pattern records: its directory, with the board and a configuration
  local dir="$work/$1-$2"
  mkdir -p "$dir"
  printf "$config" >"$dir/QUINTARO.CFG"
  "$build/quintaro-board" "$dir/USERS" "$2" "$1" 7
  sync  # no write-back of the new file while it is timed
  # Its pages as reading brings them in, not as the writer left them.
  dd if="$dir/USERS" iflag=nocache count=0 status=none
  cat "$dir/USERS" >/dev/null
}
one() { # pattern records
  local dir="$work/$1-$2" base="$work/realistic-$2" times q c r kb
  [ "$1" = realistic ] || board "$1" "$2"
  local commands=("env -C $dir $build/quintaro" "cat $dir/USERS")
  [ "$1" = realistic ] || commands+=("env -C $base $build/quintaro")
  times=$("${pin[@]}" python3 "$here/interleave.py" "$runs" 2 "${commands[@]}")
  read -r q c r <<<"$(echo $times)"
  kb=$(cd "$dir" && "${pin[@]}" /usr/bin/time -f %M "$build/quintaro" 2>&1 >/dev/null | tail -1)
  python3 -c "import sys; q,c,kb,n=float('$q'),float('$c'),int('$kb'),int('$2'); r='${r:-}'; print('%-10s %-9d %11.1f %9.1f %7.2f %10.1f %9.1f %12s %12s' % ('$1', n, q, c, q/c, kb/1024, (kb*1024-16*2**20)/n, '%.1f' % float(r) if r else '', '%.2f' % (q/float(r)) if r else ''))"
  [ "$1" = realistic ] || rm -rf "$dir"
}
for n in $sizes $pattern_sizes; do
  [ -d "$work/realistic-$n" ] || board realistic "$n"
done
for n in $sizes; do one realistic "$n"; done
for n in $pattern_sizes; do
  for p in ${PATTERNS:-sorted reverse equal organ adversary distinct colliding}; do one "$p" "$n"; done
done
rm -rf "$work"/realistic-*
