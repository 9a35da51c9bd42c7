#!/bin/sh
# The share of one core that leveledit takes while it waits in its editing screen, with the mouse
# and without: bench/leveledit_idle.sh [BUILD_DIR]. Runs on an X server of its own.
set -eu
build=$(cd "${1:-build}" && pwd)
export SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  build=$1
  play=$(mktemp -d)
  cp "$build/data/font.dat" "$build/data/level.dat" "$play"
  cd "$play"
  for mode in "" --no-mouse; do
    "$build/editor/leveledit" $mode & pid=$!
    window=$(xdotool search --sync --name "^leveledit\$" | head -n 1)
    xdotool windowfocus --sync "$window"
    sleep 0.5; xdotool key Return; sleep 0.3; xdotool key Return; sleep 1
    ticks=$(getconf CLK_TCK)
    before=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    sleep 10
    after=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
    share=$(awk "BEGIN { printf \"%.1f\", ($after - $before) * 100 / (10 * $ticks) }")
    echo "editing ${mode:-with the mouse}: $share% of one core while waiting"
    kill $pid
  done
  rm -rf "$play"
' sh "$build"
