#!/usr/bin/env bash
# Builds the archive and the Debian package into a temporary folder and checks
# them: the archive runs where it is unpacked (version, a first start with the
# data set-up, orderly end), the Debian package holds what a desktop installation
# needs, and its desktop entry and AppStream metainfo pass their validators.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
unset ZENTAVO_DIR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/first_start.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" > "$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
archive=$(ls "$tmp"/out/zentavo-*.tar.gz)
deb=$(ls "$tmp"/out/zentavo_*.deb)

# --- the archive ----------------------------------------------------------
mkdir "$tmp/unpack"
tar -xzf "$archive" -C "$tmp/unpack"
top=$(ls "$tmp/unpack")
[ "$(echo "$top" | wc -l)" -eq 1 ] || fail "the archive has more than one top folder: $top"
prog=$tmp/unpack/$top
for f in zentavo zentavo-db zentavo-calendar calendara.dbf posdddsa.dbf help/index.html bitmaps/zentavo.ico \
         LICENSE THIRD-PARTY.md; do
  [ -e "$prog/$f" ] || fail "the archive lacks $f"
done
[ -z "$(tar -tzf "$archive" | grep -E '^[^/]+/(etc|usr|opt)/')" ] || fail "the archive holds system folders"
[ "$("$prog/zentavo-db" --version)" = "zentavo-db $version" ] || fail "zentavo-db --version"

# The default program directory is the unpacked folder; a system configuration
# of this machine would name another, so then the folder is named outright.
args=()
[ ! -e /etc/zentavo/zentavo.conf ] || args=(--dir "$prog")
cd "$tmp"  # the current directory is not the program directory
FIRST_START_DIR=$prog first_start pkguser "$prog/zentavo" "${args[@]}"
[ ! -e "$prog/calendara.dbf" ] || fail "the set-up left calendara.dbf (it moves it into diary/)"
tables_sound "$prog/zentavo-db" "$prog"
rows=$("$prog/zentavo-db" info "$prog/diary/calendar.dbf" | sed -n 's/^ *"records": *\([0-9]*\),.*/\1/p')
[ "$rows" = 73414 ] || fail "diary/calendar.dbf has '$rows' rows, not the 73414 days of 1900..2100"

# --- the Debian package ---------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$tmp/deb.list"
for f in /opt/zentavo/zentavo /opt/zentavo/zentavo-db /opt/zentavo/calendara.dbf /opt/zentavo/posdddsa.dbf \
         /opt/zentavo/help/index.html /opt/zentavo/bitmaps/zentavo.ico /usr/bin/zentavo /usr/bin/zentavo-db \
         /usr/share/applications/zentavo.desktop /usr/share/icons/hicolor/256x256/apps/zentavo.png \
         /usr/share/icons/hicolor/scalable/apps/zentavo.svg /usr/share/metainfo/org.zentavo.Zentavo.metainfo.xml \
         /usr/share/man/man1/zentavo.1.gz /usr/share/man/man1/zentavo-db.1.gz /etc/zentavo/zentavo.conf \
         /usr/share/doc/zentavo/copyright; do
  grep -qx "$f" "$tmp/deb.list" || fail "the Debian package lacks $f"
done
! grep -q '^/var/lib/zentavo' "$tmp/deb.list" || fail "the package owns /var/lib/zentavo (removing it would touch the data)"
[ "$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/zentavo" {print $8}')" = /opt/zentavo/zentavo ] ||
  fail "/usr/bin/zentavo is not a link to /opt/zentavo/zentavo"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6core6 libqt6serialport6 libical3 libnova-0.16-0 fonts-nanum fonts-nanum-coding; do
  echo "$depends" | grep -q "\b$p\b" || fail "Depends lacks $p: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q 'fcitx5-frontend-qt6 | ibus' || fail "Recommends lacks the input method"

dpkg-deb -e "$deb" "$tmp/control"
grep -qx /etc/zentavo/zentavo.conf "$tmp/control/conffiles" || fail "zentavo.conf is not a conffile"
dpkg-deb -x "$deb" "$tmp/root"
grep -Eq '^ProgramDirectory *= */var/lib/zentavo$' "$tmp/root/etc/zentavo/zentavo.conf" ||
  fail "zentavo.conf does not name /var/lib/zentavo"
grep -Eq '^Installation *= */opt/zentavo$' "$tmp/root/etc/zentavo/zentavo.conf" ||
  fail "zentavo.conf is not limited to /opt/zentavo"
sh -n "$tmp/control/postinst" || fail "postinst is not valid sh"

desktop-file-validate "$tmp/root/usr/share/applications/zentavo.desktop" || fail "desktop-file-validate"
grep -q '^Name\[ko\]=' "$tmp/root/usr/share/applications/zentavo.desktop" || fail "no Korean name"
grep -q '^Categories=.*Office;' "$tmp/root/usr/share/applications/zentavo.desktop" || fail "not in Office"
appstreamcli validate --no-net --pedantic "$tmp/root/usr/share/metainfo/org.zentavo.Zentavo.metainfo.xml" \
  > "$tmp/appstream.log" 2>&1 || { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }
for page in zentavo zentavo-db; do
  gzip -t "$tmp/root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz"
  zcat "$tmp/root/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "$page.1 is not a man page"
done
echo "the archive and the Debian package are sound"
