#!/usr/bin/env bash
# One installation, two program directories used in turn (--dir, then
# ZENTAVO_DIR): each gets its own data and its copies of the delivered files,
# the installation gets none; --dir comes before ZENTAVO_DIR; zentavo-db's
# ics export follows the same choice; a folder that is missing or that the
# user cannot write is named in the message and the start stops; the
# command line's --help, --version and refusals.
#   program_dirs_test.sh PROGRAM_DIR ANSWERING VERSION
# PROGRAM_DIR is the built program directory; ANSWERING the same program with
# its message boxes answered and printed (offscreen nobody could press OK).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first_start.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset ZENTAVO_DIR

# The installation: a copy of the built program directory's delivered files.
inst=$tmp/inst
mkdir -p "$inst"
for f in zentavo zentavo-db calendara.dbf posdddsa.dbf help bitmaps; do cp -r "$1/$f" "$inst/"; done
cp "$2" "$inst/zentavo-answering"
(cd "$inst" && find . | sort) > "$tmp/inst.before"
db=$inst/zentavo-db
mkdir "$tmp/a" "$tmp/b" "$tmp/elsewhere"
cd "$tmp/elsewhere"

FIRST_START_DIR=$tmp/a first_start ann "$inst/zentavo" --dir ../a
FIRST_START_DIR=$tmp/b ZENTAVO_DIR=$tmp/b first_start ben "$inst/zentavo"
FIRST_START_DIR=$tmp/a ZENTAVO_DIR=$tmp/b first_start cy "$inst/zentavo" --dir "$tmp/a"

users() { "$db" dump "$1/aconfig.dbf" | awk -F, '$3 == "x" {print $4}' | sort | tr '\n' ' '; }
[ "$(users "$tmp/a")" = "ann cy " ] || fail "the users of a are '$(users "$tmp/a")'"
[ "$(users "$tmp/b")" = "ben " ] || fail "the users of b are '$(users "$tmp/b")'"
for d in a b; do
  tables_sound "$db" "$tmp/$d"
  cmp -s "$inst/help/index.html" "$tmp/$d/help/index.html" || fail "$d has no copy of the help"
  [ -e "$tmp/$d/bitmaps/zentavo.ico" ] && [ -e "$tmp/$d/posdddsa.dbf" ] || fail "$d lacks delivered files"
  [ -e "$tmp/$d/zentavo.ini" ] || fail "$d has no settings file"
done
(cd "$inst" && find . | sort) | diff "$tmp/inst.before" - || fail "the installation was written"
[ -z "$(ls "$tmp/elsewhere")" ] || fail "the current directory was written"

# zentavo-db ics export: without --dir the same choice as zentavo.
ZENTAVO_DIR=$tmp/b "$db" ics export "$tmp/b.ics" --from 2025 --to 2025 > /dev/null || fail "ics export in b"
grep -q BEGIN:VCALENDAR "$tmp/b.ics" || fail "no calendar written"
if "$db" ics export "$tmp/none.ics" --from 2025 --to 2025 2> "$tmp/none.err"; then
  fail "ics export without a choice read something other than the installation"
fi
grep -q "$inst/diary/memorial.dbf" "$tmp/none.err" || fail "ics export did not name $inst: $(cat "$tmp/none.err")"

# Folders that cannot be used: missing, a file, and one the user may not write
# (root may write anywhere, so then the start runs as "nobody").
refused() {  # refused FOLDER [RUNNER...]
  local folder=$1 status=0
  shift
  QT_QPA_PLATFORM=offscreen timeout 60 "$@" "$inst/zentavo-answering" --dir "$folder" > "$tmp/refused.out" 2>&1 ||
    status=$?
  [ "$status" -eq 1 ] || fail "a start in $folder ended with $status: $(cat "$tmp/refused.out")"
  grep -qF "Zentavo: 프로그램 폴더 $folder 에 쓸 수 없습니다" "$tmp/refused.out" ||
    fail "no message box for $folder: $(cat "$tmp/refused.out")"
}
refused "$tmp/missing"
touch "$tmp/file"
refused "$tmp/file"
mkdir "$tmp/locked"
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$tmp" "$tmp/locked"
  chmod -R o+rX "$inst"
  refused "$tmp/locked" setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp XDG_RUNTIME_DIR=
else
  chmod 555 "$tmp/locked"
  refused "$tmp/locked"
  chmod 755 "$tmp/locked"
fi
[ -z "$(ls "$tmp/locked")" ] || fail "something was written into the locked folder"
# The command line, read before any window exists (no display here).
z=$inst/zentavo
[ "$(env -u DISPLAY "$z" --version)" = "zentavo $3" ] || fail "zentavo --version"
env -u DISPLAY "$z" --help | grep -q -- '--dir <folder>' || fail "zentavo --help does not name --dir"
[ "$("$db" --version)" = "zentavo-db $3" ] || fail "zentavo-db --version"
for bad in --bogus "-x" "stray" "--dir"; do
  status=0
  env -u DISPLAY "$z" $bad > "$tmp/bad.out" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "zentavo $bad ended with $status, not 2"
  grep -q "zentavo --help lists the options" "$tmp/bad.out" || fail "no message for zentavo $bad"
done
# Qt's own options pass: this start goes on to the folder check.
status=0
timeout 60 "$inst/zentavo-answering" -platform offscreen --dir "$tmp/missing" > /dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "-platform offscreen was not left to Qt (status $status)"
echo "two program directories kept apart; unusable folders refused; command line checked"
