#!/usr/bin/env bash
# Checks the Debian package as a user's system meets it:
#
#   tests/package/check_deb.sh <package.deb> [<build dir configured without packaging>]
#
# its fields and dependencies, its files and icons, its AppStream metadata, the desktop entry
# and lintian; then it
# installs it with dpkg into a scratch root, sees the talvo:// handler registered there,
# removes it and finds nothing left. With a second argument, it also checks that the
# packager refuses a build whose program does not record the bundle type "deb".
set -euo pipefail
deb=$(realpath "$1")
unpackaged=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
field() { dpkg-deb -f "$deb" "$1"; }

identifier=com.kelmora.talvo.desktop
entry=usr/share/applications/$identifier.desktop
metainfo=usr/share/metainfo/$identifier.metainfo.xml
version=$(sed -nE 's/^project\(talvo VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")

echo "== fields"
[ "$(field Package)" = talvo-desktop ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Description | head -n 1)" = "Talvo — le front web dans une coquille de bureau" ] ||
  fail "Description begins '$(field Description | head -n 1)'"

echo "== files"
dpkg-deb -x "$deb" "$work/content"
(cd "$work/content" && find . -type f -printf '%P\n' | sort) >"$work/files"
cat >"$work/expected" <<EOF
$entry
usr/bin/talvo
usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/talvo/libtalvo-gtk-backend.so
usr/share/icons/hicolor/128x128/apps/$identifier.png
usr/share/icons/hicolor/128x128@2/apps/$identifier.png
usr/share/icons/hicolor/256x256/apps/$identifier.png
usr/share/icons/hicolor/32x32/apps/$identifier.png
$metainfo
EOF
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected list (above)"
# The link handler and the icon cache come from the system's triggers; scripts of our own
# would also run where the scratch root below cannot follow.
dpkg-deb -e "$deb" "$work/control"
scripts=$(find "$work/control" -mindepth 1 -maxdepth 1 ! -name control ! -name md5sums -printf '%f\n')
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

echo "== icons"
# Each icon has the pixel size of its hicolor folder (size times scale).
python3 - "$work/content/usr/share/icons/hicolor" <<'EOF' || fail "an icon's size does not match its folder"
import glob, os, re, struct, sys
bad = 0
for path in glob.glob(os.path.join(sys.argv[1], "*", "apps", "*.png")):
    folder = os.path.basename(os.path.dirname(os.path.dirname(path)))
    size, scale = re.fullmatch(r"(\d+)x\d+(?:@(\d+))?", folder).groups()
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    width, height = struct.unpack(">II", head[16:24])
    want = int(size) * int(scale or 1)
    if (width, height) != (want, want):
        print("%s is %dx%d, its folder wants %d" % (path, width, height, want))
        bad += 1
sys.exit(bad)
EOF

echo "== dependencies"
# Every library the program and the module load comes from a package named in Depends.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/')
ldconfig -p >"$work/ldcache"
for elf in "$work/content/usr/bin/talvo" "$work/content"/usr/lib/*/talvo/*.so; do
  for soname in $(readelf -d "$elf" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
    path=$(awk -v n="$soname" '$1 == n && /x86-64/ {print $NF; exit}' "$work/ldcache")
    echo "$(basename "$elf") $soname ${path:-none}"
  done
done >"$work/needed"
# One dpkg -S for every path: it reads the whole package database each time.
awk '$3 != "none" {print $3}' "$work/needed" | sort -u | xargs -r realpath >"$work/paths"
awk '$3 != "none" {print $3}' "$work/needed" | sort -u >>"$work/paths"
sort -u "$work/paths" | xargs -r -d '\n' dpkg -S 2>/dev/null | sed -E 's/^([^:,]+)[^ ]* (.*)$/\2 \1/' >"$work/owners" || true
while read -r who soname path; do
  owner=$(awk -v p="$path" '$1 == p {print $2; exit}' "$work/owners")
  [ -n "$owner" ] || owner=$(awk -v p="$(realpath "$path" 2>/dev/null)" '$1 == p {print $2; exit}' "$work/owners")
  if [ -z "$owner" ]; then
    fail "$who needs $soname, which no installed package provides"
  elif ! grep -qxF "$owner" <<<"$depends"; then
    fail "$who needs $soname from $owner, which Depends does not name"
  fi
done <"$work/needed"

echo "== AppStream metadata"
# --no-net: CI has no network, and the screenshot's address is not ours to fetch there.
appstreamcli validate --no-net --pedantic "$work/content/$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate (above)"; }
# meta PATH [ATTRIBUTE]: the text, or the attribute, of the metadata's first element at PATH.
meta() {
  python3 -c 'import sys, xml.etree.ElementTree as T
e = T.parse(sys.argv[1]).getroot().find(sys.argv[2])
print("" if e is None else (e.get(sys.argv[3]) if len(sys.argv) > 3 else e.text) or "")' "$work/content/$metainfo" "$@"
}
[ "$(meta launchable)" = "$identifier.desktop" ] || fail "the metadata launches '$(meta launchable)', not the packaged entry"
[ "$(meta provides/mediatype)" = x-scheme-handler/talvo ] || fail "the metadata provides '$(meta provides/mediatype)'"
[ "$(meta releases/release version)" = "$version" ] ||
  fail "the metadata's release is '$(meta releases/release version)', the project's is $version"

echo "== desktop entry"
validation=$(desktop-file-validate "$work/content/$entry" 2>&1) || true
[ -z "$validation" ] || fail "desktop-file-validate: $validation"
key() { sed -nE "s/^$1=(.*)/\1/p" "$work/content/$entry"; }
# Docks tie a window to the entry whose name or StartupWMClass is the window's class, which
# the program sets to its identifier.
[ "$(key StartupWMClass)" = "$identifier" ] || fail "StartupWMClass is '$(key StartupWMClass)'"
[ "$(key Icon)" = "$identifier" ] || fail "Icon is '$(key Icon)'"
[ "$(key Exec | cut -d' ' -f1)" = talvo ] || fail "Exec runs '$(key Exec)', not the packaged /usr/bin/talvo"

echo "== lintian"
# Tags left aside: the product's licence and release history are not in this repository
# (no copyright file or changelog to ship), and the program has no manual page.
if ! lintian --fail-on error,warning --suppress-tags no-copyright-file,no-changelog,no-manual-page "$deb" \
  >"$work/lintian.log" 2>&1; then
  grep -v '^running with root privileges' "$work/lintian.log" >&2
  fail "lintian (above)"
fi

echo "== install and remove in a scratch root"
sroot=$work/root
mkdir -p "$sroot/var/lib/dpkg/info" "$sroot/var/lib/dpkg/updates" "$sroot/var/log"
touch "$sroot/var/lib/dpkg/status"
# The scratch root has none of the libraries: their presence is the real install's concern.
dpkg_root() { dpkg --root="$sroot" --force-not-root --force-depends "$@"; }
dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i into the scratch root"; }
[ "$(dpkg-query --root="$sroot" -W -f='${Status}' talvo-desktop)" = "install ok installed" ] ||
  fail "the package is not installed in the scratch root"
while read -r file; do
  [ -f "$sroot/$file" ] || fail "$file is missing after installing"
done <"$work/files"
# What the desktop-file-utils trigger does on a real system; then xdg-mime finds the handler.
update-desktop-database -q "$sroot/usr/share/applications"
grep -qx "x-scheme-handler/talvo=$identifier.desktop;" "$sroot/usr/share/applications/mimeinfo.cache" ||
  fail "the desktop database does not list the entry for x-scheme-handler/talvo"
mkdir -p "$work/home"
handler=$(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_DIRS="$sroot/etc/xdg" XDG_DATA_DIRS="$sroot/usr/share" \
  xdg-mime query default x-scheme-handler/talvo)
[ "$handler" = "$identifier.desktop" ] || fail "xdg-mime gives '$handler' as the talvo:// handler"
rm "$sroot/usr/share/applications/mimeinfo.cache"  # the trigger's, not the package's
dpkg_root -r talvo-desktop >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r in the scratch root"; }
left=$(cd "$sroot" && find . -path ./var -prune -o -type f -print)
[ -z "$left" ] || fail "left behind after removing: $left"
left=$(if [ -d "$sroot/usr" ]; then cd "$sroot" && find ./usr -mindepth 1 -type d; fi)
[ -z "$left" ] || fail "folders left behind after removing: $left"
dpkg-query --root="$sroot" -W -f='${Status}' talvo-desktop 2>/dev/null | grep -q "not-installed" ||
  [ -z "$(dpkg-query --root="$sroot" -W -f='${Status}' talvo-desktop 2>/dev/null)" ] ||
  fail "the package is still known after removing: $(dpkg-query --root="$sroot" -W -f='${Status}' talvo-desktop)"

if [ -n "$unpackaged" ]; then
  echo "== a build that is not packaged"
  # Its program records "unknown": the packager must refuse to call it a deb.
  if (cd "$unpackaged" && cpack -G DEB -B "$work/refused") >"$work/refused.log" 2>&1; then
    fail "cpack made a package from $unpackaged, whose program does not record the bundle type deb"
  elif ! grep -q 'bundle type "unknown"' "$work/refused.log"; then
    cat "$work/refused.log"
    fail "cpack refused $unpackaged, but not for its bundle type"
  fi
  ! ls "$work/refused"/*.deb >/dev/null 2>&1 || fail "a refused build left a package"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $deb"
