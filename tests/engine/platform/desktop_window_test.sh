#!/usr/bin/env bash
# The game's real window on a virtual X display: a mouse press sent through the X server (not
# pushed into SDL's queue) must reach the game, and the player's runner runs, which the trace
# shows as `touch` {runner 0, down true}. ctest runs it as
#   desktop_window_test.sh PATH_TO_HOLDRUN
# and counts exit 77 as skipped (no Xvfb or xdotool here; tools/deps.sh installs both). With
# HOLDRUN_REQUIRE_GL=1 (CI sets it) a missing tool fails the test instead.
set -euo pipefail

holdrun=${1:?usage: desktop_window_test.sh PATH_TO_HOLDRUN}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    if [ "${HOLDRUN_REQUIRE_GL:-}" = 1 ]; then
      echo "FAIL: $tool is not installed, and HOLDRUN_REQUIRE_GL=1 needs it (tools/deps.sh installs it)"
      exit 1
    fi
    echo "SKIP: $tool is not installed (tools/deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 600x1100x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start:"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# CI machines have no sound card; SDL's dummy driver keeps the audio path running.
export SDL_AUDIODRIVER=dummy

"$holdrun" --store "$work/store.db" --trace "$work/trace.jsonl" --seconds 20 >"$work/game.log" 2>&1 &
game_pid=$!

if ! window=$(timeout 30 xdotool search --sync --name '^Holdrun$' | head -n1) || [ -z "$window" ]; then
  echo "FAIL: the game's window never appeared; its output:"
  cat "$work/game.log"
  exit 1
fi

# The game may still be loading its scene when the first press lands, so press and hold again
# until the runner has run (or the game's own time is up). The press is in the lower half: the top
# 40 % of the screen never starts a race.
ran_in_trace() { grep -q '"event":"touch","runner":0,"down":true' "$work/trace.jsonl" 2>/dev/null; }
ran=false
while kill -0 "$game_pid" 2>/dev/null; do
  xdotool mousemove --window "$window" 225 780 mousedown 1 || true
  sleep 1
  xdotool mouseup 1 || true
  if ran_in_trace; then
    ran=true
    break
  fi
  sleep 0.2
done
# The last press may have landed as the game's time ran out.
$ran || ! ran_in_trace || ran=true

if ! $ran; then
  echo "FAIL: no touch {runner 0, down true} in the trace; the game said:"
  cat "$work/game.log"
  echo "trace:"
  tail -n 20 "$work/trace.jsonl" 2>/dev/null || true
  exit 1
fi
echo "the player's runner ran after a real mouse press"
