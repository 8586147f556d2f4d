#!/usr/bin/env bash
# The Debian package as a user meets it: it depends on no exact Qt build;
# lintian finds no error in it; it
# installs with dpkg; the installed program, started from the home folder
# as a launcher starts it, keeps its memory in the user's data folder; an
# upgrade and the removal (purge) leave the user's files as they were and
# nothing of the package in /usr.
#   tests/package/package_test.sh <package.deb> <package_tests executable>
# Installing needs root; a machine that already has the package installed
# keeps it (the test would remove it) and the test is skipped.
set -euo pipefail
deb=$(realpath "$1")
driver=$(realpath "$2")
say() { echo "package test: $*"; }

# The programs use only Qt's public interface: a package tied to one exact
# Qt build (qt6-base-abi, which dpkg-shlibdeps adds for private symbols)
# would become uninstallable with the next Qt update.
depends=$(dpkg-deb -f "$deb" Depends)
if grep -q "qt6-base-abi" <<<"$depends"; then
  say "FAILED: the package depends on one exact Qt build: $depends"
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  say "skipped: installing a package needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}' ulvora 2>/dev/null | grep -q "install ok installed"; then
  say "skipped: ulvora is installed on this machine, and the test would remove it"
  exit 0
fi

root=$(mktemp -d /tmp/ulvora-package-XXXXXX)
cleanup() {
  if dpkg-query -W -f='${Status}' ulvora 2>/dev/null | grep -q "installed"; then
    dpkg --purge ulvora >/dev/null || true
  fi
  rm -rf "$root"
}
trap cleanup EXIT

say "lintian $(basename "$deb")"
# Errors fail the step; warnings are shown.
lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"

say "installing"
dpkg -i "$deb" >/dev/null
dpkg-query -L ulvora | sort >"$root/files"
for f in /usr/bin/ulvora /usr/bin/ulvora-console /usr/share/ulvora/data.dta \
         /usr/share/ulvora/sounds.dat /usr/share/applications/ulvora.desktop \
         /usr/share/icons/hicolor/scalable/apps/ulvora.svg \
         /usr/share/metainfo/ulvora.metainfo.xml /usr/share/man/man6/ulvora.6.gz \
         /usr/share/man/man6/ulvora-console.6.gz /usr/share/doc/ulvora/copyright; do
  [ -e "$f" ] || { say "FAILED: $f was not installed"; exit 1; }
done
desktop-file-validate /usr/share/applications/ulvora.desktop

say "the installed program on a private desktop"
ULVORA_PACKAGE_ROOT="$root" "$driver"
ram="$root/xdg/data/ulvora/ram.dat"
ini="$root/xdg/config/ulvora/ulvora.ini"
for f in "$ram" "$ini"; do
  [ -f "$f" ] || { say "FAILED: the program did not write $f"; exit 1; }
done
cp "$ram" "$root/ram.before"
cp "$ini" "$root/ini.before"

# The package installed over itself takes the upgrade's path through dpkg.
say "upgrading, then purging"
dpkg -i "$deb" >/dev/null
dpkg --purge ulvora >/dev/null

cmp "$ram" "$root/ram.before" || { say "FAILED: ram.dat changed"; exit 1; }
cmp "$ini" "$root/ini.before" || { say "FAILED: ulvora.ini changed"; exit 1; }
left=0
while read -r path; do
  # Folders the package shares with others (/usr/share/man/man6) stay.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */ulvora ]]; }; then
    say "FAILED: $path is left after the purge"
    left=1
  fi
done <"$root/files"
[ "$left" -eq 0 ] || exit 1
say "passed: installed, started, upgraded and purged; the user's files kept"
