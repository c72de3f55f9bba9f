#!/bin/sh
# The Debian package as a player gets it: built by CPack from the build tree, unpacked into a
# temporary root, and the installed program plays the headless demo from there, with no --assets,
# no LONGSHOT_ASSETS and no assets folder in the working folder. Then its data folder is taken away:
# the program must fail naming it, which shows it never read the source tree's assets.
# Usage: package-test.sh BUILD_DIR
set -eu

build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/longshot-package.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
  echo "package-test: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
}
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack wrote no .deb (see above)"
echo "package: $(basename "$deb")"

for field in Package Version Section Architecture Depends; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || fail "the package has no $field field"
  echo "$field: $value"
done
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends does not name SDL2"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/longshot usr/share/longshot/settings.json usr/share/longshot/demo.script \
         usr/share/longshot/scenes/build.json usr/share/applications/longshot.desktop \
         usr/share/icons/hicolor/48x48/apps/longshot.png usr/share/icons/hicolor/256x256/apps/longshot.png; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done
[ -x "$root/usr/bin/longshot" ] || fail "/usr/bin/longshot is not executable"
[ ! -e "$root/usr/share/longshot/icons" ] || fail "the launcher icons are installed twice"
grep -qx 'Exec=longshot' "$root/usr/share/applications/longshot.desktop" || fail "the desktop entry does not start longshot"
grep -qx 'Icon=longshot' "$root/usr/share/applications/longshot.desktop" || fail "the desktop entry names another icon"
if grep -q '^HELP2MAN:FILEPATH=.*help2man$' "$build/CMakeCache.txt"; then
  man="$root/usr/share/man/man6/longshot.6.gz"
  [ -f "$man" ] || fail "the package has no man page"
  gzip -dc "$man" | grep -q '^\.TH LONGSHOT "6"' || fail "the man page has no title line for section 6"
  gzip -dc "$man" | grep -q 'headless' || fail "the man page does not list --headless"
fi

# The demo from the installed program: a player's machine has no source tree to fall back on.
mkdir -p "$work/home" "$work/cwd"
run() {
  (cd "$work/cwd" && env -u LONGSHOT_ASSETS -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" \
    XDG_DATA_HOME="$work/home/data" "$root/usr/bin/longshot" "$@")
}
status=0
run --headless >"$work/demo.out" 2>"$work/demo.err" || status=$?
if [ "$status" -ne 0 ] || ! tail -n 1 "$work/demo.out" | grep -q ' passed, 0 failed$'; then
  tail -n 20 "$work/demo.out" >&2
  cat "$work/demo.err" >&2
  fail "the installed demo did not pass (exit status $status)"
fi
echo "demo: $(tail -n 1 "$work/demo.out")"
grep -q '^scene: GamePlay$' "$work/demo.out" || fail "the installed demo never reached the level"

# Without its data folder the installed program has nothing to play, and says where it looked.
mv "$root/usr/share/longshot" "$work/moved-assets"
status=0
run --headless >"$work/bare.out" 2>"$work/bare.err" || status=$?
[ "$status" -eq 2 ] || fail "without its data folder the program exited with $status, not 2 (did it read other assets?)"
grep -q "$root/usr/share/longshot/settings.json" "$work/bare.err" || {
  cat "$work/bare.err" >&2
  fail "the error does not name the installed data folder"
}
echo "without its data folder: $(head -n 1 "$work/bare.err")"
echo "package-test: ok"
