#!/usr/bin/env bash
# The nightly script as an install under a prefix of its own leaves it, run
# with cron's bare environment: the programs of that prefix run in the
# board's directory, with the options of its QNIGHTLY.OPT each one argument,
# and an options file that another account could have written, or a line
# it cannot take, runs nothing.
#   nightly_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() { # what, condition...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}

# A prefix no PATH holds, with a blank and a quote in it.
prefix="$dir/opt/night's prefix"
cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 ||
  { cat "$dir/install.log"; exit 1; }
nightly=$prefix/share/quintaro/quintaro-nightly
nightly() { # DIR: the script as cron runs it; its output in $dir/out.txt
  env -i PATH=/usr/bin:/bin "$nightly" "$1" >"$dir/out.txt" 2>&1
}

board=$dir/board
mkdir "$board"
"$build/quintaro-board" "$board/USERS" 250
# A line saved on Windows, blanks inside a value, characters a shell would
# expand, a comment, a blank line, and the --strict the event gives anyway.
printf '%s\r\n' '# the nightly event of Night Owl' >"$board/QNIGHTLY.OPT"
cat >>"$board/QNIGHTLY.OPT" <<'END'
both --board Night  Owl * BBS
both	--ansi
both --strict

quintaro --json tops.json
quintaro-period   --html    period.html
quintaro-period days 30
END
chmod 644 "$board/QNIGHTLY.OPT"
nightly "$board" && status=0 || status=$?
check "the installed script runs its prefix's programs from a bare PATH" test "$status" = 0
for f in TOP1 TOP1.ANS tops.json WEEK1 WEEK1.ANS MONTH1 DAYS301 period.html; do
  check "and $f is written" test -s "$board/$f"
done
check "the period's options are not quintaro's" test ! -e "$board/tops.html"
# A mistake in QUINTARO.CFG fails the night (both run with --strict), and
# the log says it.
cp "$board/QUINTARO.CFG" "$dir/QUINTARO.CFG"
sed -i 's/^BLUE BRED/BLUE BREDD/' "$board/QUINTARO.CFG"
nightly "$board" && status=0 || status=$?
check "a mistake in QUINTARO.CFG fails the night ($status)" test "$status" = 1
check "and its warning is in the log" grep -q BREDD "$dir/out.txt"
cp "$dir/QUINTARO.CFG" "$board/QUINTARO.CFG"

# Programs that write down what they were given, in the prefix's place of
# the real ones.
for p in quintaro quintaro-period; do
  printf '#!/bin/sh\nfor a in "$@"; do printf "<%%s>" "$a"; done >>%s.args\necho >>%s.args\n' \
    "$p" "$p" >"$prefix/bin/$p"
done
printf '%s\n' 'both --board $(touch pwned) `touch pwned`; touch pwned' >>"$board/QNIGHTLY.OPT"
nightly "$board" || true
check "each option and value reaches quintaro as one argument" test \
  "$(cat "$board/quintaro.args")" = \
  '<--strict><--board><Night  Owl * BBS><--ansi><--json><tops.json><--board><$(touch pwned) `touch pwned`; touch pwned>'
check "and quintaro-period, after its periods" test \
  "$(cat "$board/quintaro-period.args")" = \
  '<week><month><--strict><--board><Night  Owl * BBS><--ansi><--html><period.html><days><30><--board><$(touch pwned) `touch pwned`; touch pwned>'
check "nothing in the file is run" test ! -e "$board/pwned"

# Each case: a board whose options file is made by a command, run as root;
# it runs nothing, fails, and says why.
refused() { # what, status, message, command making $opt (in the board)...
  local what=$1 want=$2 message=$3
  shift 3
  rm -rf "$dir/case"
  mkdir "$dir/case"
  opt=$dir/case/QNIGHTLY.OPT
  "$@"
  nightly "$dir/case" && status=0 || status=$?
  check "$what: refused ($status)" test "$status" = "$want"
  check "$what: nothing run" test ! -e "$dir/case/quintaro.args"
  grep -qF -- "$message" "$dir/out.txt" || { echo "FAILED: $what: said $(cat "$dir/out.txt")"; fail=1; }
}
good() { printf 'both --ansi\n' >"$opt" && chmod 644 "$opt"; }
refused "group-writable" 1 "can be written by its group or by others" eval 'good; chmod g+w "$opt"'
refused "world-writable" 1 "can be written by its group or by others" eval 'good; chmod o+w "$opt"'
refused "a second name" 1 "has a second name" eval 'good; ln "$opt" "$dir/case/OTHER"'
refused "a directory" 1 "is not a regular file" mkdir "$opt"
refused "a pipe" 1 "is not a regular file" mkfifo "$opt"
refused "the account's own link to its own file" 1 "is a link" \
  eval 'good; mv "$opt" "$dir/case/REAL"; ln -s REAL "$opt"'
refused "an unknown program" 2 "'quintaro-view' is not quintaro, quintaro-period or both" \
  eval 'good; echo "quintaro-view --html" >>"$opt"'
refused "a program with no option" 2 "2: no option for both" eval 'good; echo "both" >>"$opt"'
for option in --help -h --version -V --check; do
  refused "$option" 2 "$option would make the night write nothing" \
    eval 'good; echo "quintaro-period '"$option"'" >>"$opt"'
done

if [ "$(id -u)" = 0 ]; then
  refused "another account's file" 1 "belongs to another account" eval 'good; chown nobody "$opt"'
  refused "another account's link to root's file" 1 "is a link" \
    eval 'good; mv "$opt" "$dir/case/REAL"; ln -s REAL "$opt"; chown -h nobody "$opt"'
  # The directory of a board account: its file and root's are taken.
  for owner in nobody root; do
    rm -rf "$dir/case"
    mkdir "$dir/case"
    printf 'quintaro --ansi\n' >"$dir/case/QNIGHTLY.OPT"
    chmod 644 "$dir/case/QNIGHTLY.OPT"
    chown "$owner" "$dir/case/QNIGHTLY.OPT"
    chown nobody "$dir/case"
    nightly "$dir/case" || { cat "$dir/out.txt"; fail=1; }
    check "a board account's directory: $owner's options" test \
      "$(cat "$dir/case/quintaro.args" 2>/dev/null)" = '<--strict><--ansi>'
  done
  refused "in a board account's directory, a third account's file" 1 "belongs to another account" \
    eval 'good; chown nobody "$dir/case"; chown daemon "$opt"'
  # Another account that can write the board's directory swaps the name,
  # over and over, between root's options file and its own link to a file
  # of root's elsewhere: each night reads root's options, or none while
  # the name is away, or refuses, and never passes on what the link leads
  # to.
  rm -rf "$dir/case"
  mkdir "$dir/case"
  chmod 711 "$dir"
  chmod 777 "$dir/case"
  printf 'quintaro --ansi\n' >"$dir/case/QNIGHTLY.OPT"
  printf 'quintaro --json SECRET\n' >"$dir/secret"
  chmod 644 "$dir/case/QNIGHTLY.OPT" "$dir/secret"
  setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '
    cd "$1" && while :; do
      mv QNIGHTLY.OPT HELD && ln -s "$2" QNIGHTLY.OPT && mv HELD QNIGHTLY.OPT
    done' swapper "$dir/case" "$dir/secret" 2>/dev/null &
  swapper=$!
  for _ in $(seq 200); do nightly "$dir/case" || true; done
  check "the other account swapped names throughout" kill "$swapper"
  wait "$swapper" 2>/dev/null || true
  check "a name swapped meanwhile: never the link's text" test -z "$(grep SECRET "$dir/case/quintaro.args")"
  check "and root's options on the nights that ran (or none, the name being away)" test \
    -z "$(grep -v -e '^<--strict><--ansi>$' -e '^<--strict>$' "$dir/case/quintaro.args")"
else
  echo "not root: other accounts' files not tried"
fi

# No options file, or the installed sample (all comments): the programs'
# own arguments alone.
rm -f "$board/QNIGHTLY.OPT"
for sample in "no options file" "the installed sample"; do
  [ "$sample" = "no options file" ] || cp "$prefix/share/doc/quintaro/QNIGHTLY.OPT" "$board/"
  rm -f "$board"/*.args
  nightly "$board"
  check "$sample: only the nightly arguments" test \
    "$(cat "$board/quintaro.args")/$(cat "$board/quintaro-period.args")" = '<--strict>/<week><month><--strict>'
done
exit $fail
