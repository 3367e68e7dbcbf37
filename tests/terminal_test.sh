#!/usr/bin/env bash
# The program on a real terminal: an 80-column tmux window, 250 records, ten
# cities and twenty users. The screen must show the run's lines and nothing
# of the indicator's repeats, with the cursor left at the start of row 13.
set -euo pipefail
quintaro=$1
board=$2
version=$3 # the build's

dir=$(mktemp -d)
server=quintaro-test-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

"$board" "$dir/USERS" 250
printf 'USERS\r\nUSER1\r\nUSER2\r\nUSER3\r\nUSER4\r\nUSER5\r\n10\r\n20\r\nTOGETHER\r\nBLUE\r\nBLUE WHITE\r\nBLUE YELLOW\r\nBLUE BRED\r\n' >"$dir/QUINTARO.CFG"

tmux -L "$server" -f /dev/null new-session -d -x 80 -y 24 -c "$dir" \
  "printf 'noise on the screen before the run'; sleep 0.3; '$quintaro'; echo \$? >'$dir/status'; sleep 30"
for _ in $(seq 100); do
  [ -f "$dir/status" ] && break
  sleep 0.1
done
screen=$(tmux -L "$server" capture-pane -p)
cursor=$(tmux -L "$server" display -p '#{cursor_x},#{cursor_y}')

expected="Bulletin Generator: SORVENTA.EXE v$version
Opening User file....

250 users found.

Calculating the Top 10 Cities............100%
Calculating the Top 20 Uploaders.........100%
Calculating the Top 20 Downloaders.......100%
Calculating Top 20 Callers...............100%

Writing Reports to disk....
"
# capture-pane drops trailing blanks and the empty rows at the bottom.
got=$(printf '%s\n' "$screen" | sed -e 's/[[:space:]]*$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
want=$(printf '%s' "$expected" | sed -e 's/[[:space:]]*$//')
fail=0
if [ "$got" != "$want" ]; then
  echo "screen differs:"; diff <(echo "$want") <(echo "$got") || true; fail=1
fi
[ "$(cat "$dir/status")" = 0 ] || { echo "exit status $(cat "$dir/status")"; fail=1; }
# Row 13 counted from 1 is y = 12 counted from 0.
[ "$cursor" = "0,12" ] || { echo "cursor at $cursor, wanted 0,12"; fail=1; }
[ -s "$dir/TOP1" ] || { echo "no TOP1"; fail=1; }
[ $fail = 0 ] && echo "terminal screen as expected"
exit $fail
