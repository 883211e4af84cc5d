# Helpers for the scripts that show the window on a private X server. Sourced, not run; the
# caller keeps a `pids` array of the processes it ends on the way out.

# Starts Xvfb on the first free display from number $1, with screen size $2 (WxHxDepth) and
# its output in file $3; exports DISPLAY and returns once the server answers.
start_private_display() {
  local display_num=$1
  while [ -e "/tmp/.X${display_num}-lock" ]; do display_num=$((display_num + 1)); done
  export DISPLAY=":${display_num}"
  Xvfb "$DISPLAY" -screen 0 "$2" -nolisten tcp >"$3" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# Prints the id of the visible Zelvar window once there is one (at most 15 s); nothing if none.
wait_for_zelvar_window() {
  local window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Zelvar$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
