#!/usr/bin/env bash
# The Debian package and the .tar.gz as a sysop gets them: built by CPack from
# the build directory, the .deb unpacked into a scratch root, its quintaro
# run on an invented board (written by its quintaro-board) with the sample
# QUINTARO.CFG it ships.
set -euo pipefail
build=$(realpath "$1")
schema_python=${2:-}  # a Python with jsonschema, where the build found one
version=${3:?the version the build gives its programs}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "package: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$dir/pkg" >"$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log"; fail "cpack failed"; }
deb=$(ls "$dir"/pkg/quintaro_"$version"*.deb)
tgz=$(ls "$dir"/pkg/quintaro-"$version"*.tar.gz)

[ "$(dpkg-deb -f "$deb" Package)" = quintaro ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
# Found by dpkg-shlibdeps in the programs, so the C library at least.
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "dependencies not computed: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb -x "$deb" "$dir/root"
for f in usr/bin/quintaro usr/bin/quintaro-view usr/bin/quintaro-period usr/bin/quintaro-board \
    usr/share/man/man1/quintaro.1.gz usr/share/man/man1/quintaro-view.1.gz \
    usr/share/man/man1/quintaro-board.1.gz \
    usr/share/man/man1/quintaro-period.1.gz usr/share/doc/quintaro/QUINTARO.CFG \
    usr/share/doc/quintaro/QNIGHTLY.OPT \
    usr/share/doc/quintaro/copyright usr/share/doc/quintaro/changelog.gz \
    usr/share/doc/quintaro/charts-MONTHC.png \
    usr/share/doc/quintaro/templates/CITIES.TPL usr/share/doc/quintaro/templates/CALLERS.TPL \
    usr/share/quintaro/quintaro-nightly usr/lib/systemd/system/quintaro-nightly@.service \
    usr/lib/systemd/system/quintaro-nightly@.timer; do
  [ -f "$dir/root/$f" ] || fail "$f is not in the package"
done
# The programs name the package's version.
for p in quintaro quintaro-period; do
  said=$("$dir/root/usr/bin/$p" --version)
  [ "$said" = "$p $version" ] || fail "$p --version says $said"
done
for p in quintaro quintaro-view quintaro-period quintaro-board; do
  if readelf -S "$dir/root/usr/bin/$p" | grep -q '\.symtab'; then fail "$p is not stripped"; fi
done
# The listing whole before it is searched: grep -q would stop reading it.
listing=$(tar -tzf "$tgz")
for p in quintaro quintaro-period; do
  grep -q "/bin/$p\$" <<<"$listing" || fail "the .tar.gz has no bin/$p"
done

mkdir "$dir/board"
cp "$dir/root/usr/share/doc/quintaro/QUINTARO.CFG" "$dir/board/"
"$dir/root/usr/bin/quintaro-board" "$dir/board/USERS" 250
(cd "$dir/board" && "$dir/root/usr/bin/quintaro" >"$dir/out.txt") || fail "installed quintaro failed"
grep -q 'Writing Reports to disk' "$dir/out.txt" || fail "no closing message"
[ -s "$dir/board/TOP1" ] || fail "no TOP1"
cp "$dir/board/TOP1" "$dir/framed"
(cd "$dir/board" &&
  "$dir/root/usr/bin/quintaro" --templates "$dir/root/usr/share/doc/quintaro/templates" \
    >>"$dir/out.txt" 2>"$dir/errors.txt") || fail "installed quintaro failed with the templates"
[ ! -s "$dir/errors.txt" ] || fail "the templates gave warnings: $(cat "$dir/errors.txt")"
! cmp -s "$dir/board/TOP1" "$dir/framed" || fail "the templates drew nothing"
(cd "$dir/board" && "$dir/root/usr/bin/quintaro-period" week >>"$dir/out.txt") ||
  fail "installed quintaro-period failed"
[ -s "$dir/board/WEEK1" ] && [ -s "$dir/board/QUINTARO.DB" ] || fail "no WEEK1 or no history"
dpkg-deb -f "$deb" Depends | grep -q libsqlite3 || fail "no SQLite among the dependencies"
# The installed quintaro's JSON document has the shape of the schema the
# package installs beside it.
schema=$dir/root/usr/share/quintaro/quintaro.schema.json
if [ -n "$schema_python" ]; then
  (cd "$dir/board" && "$dir/root/usr/bin/quintaro" --json tops.json --board "The Keep" >/dev/null) ||
    fail "installed quintaro failed with --json"
  [ -f "$schema" ] || fail "usr/share/quintaro/quintaro.schema.json is not in the package"
  "$schema_python" "$(dirname "$0")/json_schema_check.py" "$schema" "$dir/board/tops.json" \
    >"$dir/schema.txt" || { cat "$dir/schema.txt"; fail "the document is not of the schema's shape"; }
fi
grep -q "^ExecStart=/usr/share/quintaro/quintaro-nightly %f$" \
  "$dir/root/usr/lib/systemd/system/quintaro-nightly@.service" || fail "the service runs no script"

# The nightly script runs the package's programs, whatever the PATH
# (tests/nightly_test.sh runs an install's).
grep -q "^bin='/usr/bin'$" "$dir/root/usr/share/quintaro/quintaro-nightly" ||
  fail "the nightly script does not run the programs in /usr/bin"

# Debian's own checker, where it is installed: no error.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$dir/lintian.txt" 2>&1 || { cat "$dir/lintian.txt"; fail "lintian"; }
fi
echo "package installs and its quintaro and quintaro-period run"
