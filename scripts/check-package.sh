#!/usr/bin/env bash
# Checks the Debian package the way a user meets it: builds the .deb from a configured GTK
# build tree, asks apt whether it would install on this system, unpacks it into a scratch
# root, validates the desktop entry and the icons, and launches the shell through the entry
# (as a desktop's application list does) under Xvfb. Passes when the window shows up.
#   bash scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
cd "$(dirname "$0")/.."
source scripts/x-display.sh

scratch=$(mktemp -d)
pids=()
# The program goes before the display it draws on.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    for _ in $(seq 50); do
      [ "$(awk '{print $3}' "/proc/${pids[i]}/stat" 2>/dev/null || echo Z)" = Z ] && break
      sleep 0.1
    done
  done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"

# Dependencies resolve and nothing conflicts; the system itself is left as it is.
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log"; echo "package: apt would not install it"; exit 1; }

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
entry="$root/usr/share/applications/zelvar.desktop"
desktop-file-validate "$entry"
for size in 32x32 128x128 256x256; do
  icon="$root/usr/share/icons/hicolor/$size/apps/zelvar.png"
  identify -format "%wx%h" "$icon" | grep -qx "$size" ||
    { echo "package: icon $size is missing or of the wrong size"; exit 1; }
done

start_private_display 90 1280x900x24 "$scratch/xvfb.log"

# The entry says Exec=zelvar: the unpacked program is found on PATH, as /usr/bin would be.
export PATH="$root/usr/bin:$PATH"
export WEBKIT_DISABLE_DMABUF_RENDERER=1
gio launch "$entry"

window=$(wait_for_zelvar_window)
if [ -z "$window" ]; then
  echo "package: the desktop entry started no Zelvar window"
  exit 1
fi
# The launcher detaches the program; the window names its process.
launched=$(xdotool getwindowpid "$window")
pids+=("$launched")
[ "$(readlink "/proc/$launched/exe")" = "$root/usr/bin/zelvar" ] ||
  { echo "package: the window belongs to $(readlink "/proc/$launched/exe"), not the package"; exit 1; }
echo "package: the desktop entry opened the Zelvar window (pid $launched)"
