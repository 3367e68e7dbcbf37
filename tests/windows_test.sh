#!/usr/bin/env bash
# What only a Windows build does, under wine in a scratch prefix with no
# display: the users file read while the board holds it open for writing; a
# bulletin replaced while a node holds it open for reading; a users file
# named with a drive letter and backslashes; the progress indicator on a
# real console (wine's, in an 80-column tmux window, read back as
# terminal_test.sh reads the native one); QNIGHTLY.BAT with the board's
# QNIGHTLY.OPT, called from another batch file.
#   windows_test.sh BUILD_DIR NATIVE_BUILD_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
native=$(realpath "$2")

dir=$(mktemp -d)
export WINEPREFIX=$dir/wine WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$dir"' EXIT
wineboot -i >/dev/null 2>&1
fail=0
check() { # what, condition...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}

mkdir "$dir/board"
cd "$dir/board"
"$native/quintaro-board" USERS 3000
printf 'USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\nBLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n' >QUINTARO.CFG
"$native/quintaro" >/dev/null
cp TOP1 expected
rm TOP1

# A run while another program holds FILE open (read or write): its status.
run_while_held() { # read|write FILE
  wine "$build/hold_open.exe" "$1" "$2" 4 ready &
  local holder=$!
  for _ in $(seq 100); do [ -e ready ] && break; sleep 0.1; done
  wine "$build/quintaro.exe" >out.txt && status=0 || status=$?
  wait $holder
  rm -f ready
}

# The board writes its users file meanwhile: it is open for writing.
run_while_held write USERS
check "users file read while held open for writing" test "$status" = 0
check "its bulletin equals the native one" cmp -s TOP1 expected

# A node shows TOP1 to a caller: open for reading, not to be replaced.
printf 'last night\r\n' >TOP1
run_while_held read TOP1
check "a run while TOP1 is held open completes" test "$status" = 0
check "and TOP1 is tonight's" cmp -s TOP1 expected
check "and no new file is left" test -z "$(ls | grep quintaro-new || true)"

# The preview's views on Windows: the native pages, with CR LF line ends.
wine "$build/quintaro-view.exe" --html TOP1 | tr -d '\r' >page.wine
"$native/quintaro-view" --html TOP1 >page.native
check "the preview's HTML page is the native one" cmp -s page.wine page.native
wine "$build/quintaro-view.exe" TOP1 | tr -d '\r' >screen.wine
"$native/quintaro-view" TOP1 >screen.native
check "and so is its terminal view" cmp -s screen.wine screen.native

# A path as a Windows sysop writes it.
mkdir -p data
cp USERS data/USERS
windows_path="Z:$(echo "$dir/board/data/USERS" | tr / '\\')"
printf '%s\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\nBLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n' "$windows_path" >QUINTARO.CFG
rm TOP1
wine "$build/quintaro.exe" >out.txt && status=0 || status=$?
check "a users file named $windows_path" test "$status" = 0
check "gives the same bulletin" cmp -s TOP1 expected

# The JSON document's time: the zone's offset from UTC, and the moment of
# the run.
while read -r zone offset; do
  before=$(date +%s)
  TZ=$zone wine "$build/quintaro.exe" --json t.json >out.txt
  after=$(date +%s)
  generated=$(sed -n 's/^  "generated": "\(.*\)",$/\1/p' t.json)
  moment=$(date -d "$generated" +%s 2>/dev/null || echo 0)
  check "the document's time in $zone, $generated, is $offset from UTC" \
    test "${generated: -6}" = "$offset" -a "$moment" -ge "$before" -a "$moment" -le "$after"
done <<<"UTC0 +00:00
AAA-05:30 +05:30
BBB+03 -03:00"

# The nightly batch file beside the programs, called by the board's event:
# the options reach the programs, each one argument that cmd reads nothing
# in, and the caller's directory and variables are as they were.
mkdir "$dir/zip" "$dir/night" "$dir/night/event"
cp "$build/quintaro.exe" "$build/quintaro-period.exe" "$here/../event/QNIGHTLY.BAT" "$dir/zip/"
cp USERS "$dir/night/"
cd "$dir/night"
printf 'USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n20\r\n10\r\nTOGETHER\r\nBLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n' >QUINTARO.CFG
printf '%s\r\n' '# the board' 'both --board Night Owl' 'both	--ansi' 'both --strict' '' \
  'quintaro --json Owl & echo INJECTED & (1) ^ !.json' \
  'quintaro-period --html   period.html  ' 'quintaro-period days 30' >QNIGHTLY.OPT
printf '%s\r\n' '@echo off' 'set KEEP=kept' 'cd event' 'call ..\..\zip\QNIGHTLY.BAT ..' \
  'echo status=%ERRORLEVEL%' 'cd' 'echo keep=%KEEP% program=%program% args=%quintaro_args%' \
  >event/EVENT.BAT
night() {
  wine cmd /c 'event\EVENT.BAT' >night.txt 2>&1 || true
  tr -d '\r' <night.txt >night.log
}
night
check "QNIGHTLY.BAT with options completes" grep -q '^status=0$' night.log
check "and leaves its caller in the caller's directory" grep -qi '^Z:.*\\night\\event$' night.log
check "with the caller's variables, and none of its own" grep -q '^keep=kept program= args=$' night.log
for f in TOP1.ANS WEEK1.ANS MONTH1 DAYS301 period.html; do check "and writes $f" test -s "$f"; done
check "a value is one argument" test -s 'Owl & echo INJECTED & (1) ^ !.json'
check "and nothing in it is run" test -z "$(grep "^INJECTED" night.log || true)"
# A line QNIGHTLY.BAT cannot take: nothing run, and an ERRORLEVEL (2, which
# wine's call passes on as 1).
for line in 'quintaro --board Say "hi"' 'quintaro-view --html x' 'both' 'quintaro-period --version'; do
  printf 'both --ansi\r\n%s\r\n' "$line" >QNIGHTLY.OPT
  rm -f TOP1
  night
  check "QNIGHTLY.OPT line '$line' refused" grep -q '^status=[12]$' night.log
  check "and said so" grep -q '^QNIGHTLY.BAT: QNIGHTLY.OPT: .*: nothing run$' night.log
  check "and nothing run" test ! -e TOP1
  check "and the caller's directory kept" grep -qi '^Z:.*\\night\\event$' night.log
done
# A program that stops: ERRORLEVEL 1, and the caller's directory kept.
rm QNIGHTLY.OPT
sed -i 's/^BLUE BRED/BLUE BREDD/' QUINTARO.CFG
night
check "a mistake in QUINTARO.CFG gives ERRORLEVEL 1" grep -q '^status=1$' night.log
check "and the caller's directory kept" grep -qi '^Z:.*\\night\\event$' night.log
cd "$dir/board"

# The indicator on wine's console, in a real terminal.
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$build/quintaro.exe" >"$dir/quintaro-wine"
chmod +x "$dir/quintaro-wine"
version=$("$native/quintaro" --version)
check "the console shows what a terminal shows" bash "$here/terminal_test.sh" "$dir/quintaro-wine" "$native/quintaro-board" "${version#quintaro }"

exit $fail
