#!/usr/bin/env bash
# The main job: builds `zelvar` with the demo page's origin compiled in, serves the demo page
# there and starts the shell on it.
#   bash scripts/run-demo.sh [SCREENSHOT.png]
# With a display (and no screenshot asked for) the window simply opens; close it to end.
# Without a display the shell runs under Xvfb, and a screenshot of the window is written to
# SCREENSHOT.png (default: out/demo.png) before the window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/x-display.sh
bash scripts/setup.sh

origin="http://127.0.0.1:7006/"
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVAR_APP_ORIGIN="$origin" -DZELVAR_BUILD_TESTS=OFF >/dev/null
cmake --build build-demo --target zelvar -j "$(nproc)"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

python3 -m http.server 7006 --bind 127.0.0.1 --directory examples/demo-page \
  >/tmp/zelvar-demo-server.log 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  python3 -c 'import urllib.request; urllib.request.urlopen("http://127.0.0.1:7006/")' \
    2>/dev/null && break
  sleep 0.1
done

if [ -n "${DISPLAY:-}" ] && [ $# -eq 0 ]; then
  exec_status=0
  ./build-demo/zelvar || exec_status=$?
  exit "$exec_status"
fi

shot="${1:-out/demo.png}"
mkdir -p "$(dirname "$shot")"
case "$shot" in /*) ;; *) shot="$root/$shot" ;; esac

start_private_display 99 1600x1000x24 /tmp/zelvar-demo-xvfb.log
openbox >/tmp/zelvar-demo-wm.log 2>&1 &
pids+=($!)

# Xvfb has no GPU buffers to share; without this the web engine paints nothing there.
WEBKIT_DISABLE_DMABUF_RENDERER=1 ./build-demo/zelvar >/tmp/zelvar-demo.log 2>&1 &
app=$!
pids+=($app)

window=$(wait_for_zelvar_window)
if [ -z "$window" ]; then
  echo "run-demo: the window did not appear; log:" >&2
  cat /tmp/zelvar-demo.log >&2
  exit 1
fi
# Give the page time to load and fill in its live data.
sleep 6
import -window root "$shot"
echo "run-demo: screenshot written to $shot"

wmctrl -c Zelvar || true
status=0
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "run-demo: the shell did not exit after its window was closed" >&2
  exit 1
fi
wait "$app" || status=$?
echo "run-demo: zelvar exited with $status"
exit "$status"
