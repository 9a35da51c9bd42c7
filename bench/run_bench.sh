#!/bin/sh
# Runs the measurements, each on an X server of its own: bench/run_bench.sh [BUILD_DIR]
set -eu
build=$(cd "${1:-build}" && pwd)
export SDL_AUDIODRIVER=dummy

echo "== The share of one core while a program waits (1920 x 1080 screen)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/idle_cpu_bench"

echo "== Key to frame (1920 x 1080 screen)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/key_latency_bench"

# The window opens at 1280 x 960 on the first screen and at 1920 x 1440 on the second.
for screen in 1920x1080 2048x1536; do
  echo "== A changed frame to the window ($screen screen)"
  xvfb-run -a -s "-screen 0 ${screen}x24" "$build/bench/frame_bench" --benchmark_min_time=1 2>&1 |
    grep -E '^(BM_|Benchmark|-)'
done

echo "== pairfall at its main menu, waiting for a key (1920 x 1080 screen)"
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  cd "$1/play" && "$1/game/pairfall" & pid=$!
  sleep 2
  grep -E "^(VmRSS|Threads)" /proc/$pid/status
  # Processor time in clock ticks (fields 14 and 15 of /proc/PID/stat) over five seconds.
  before=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  sleep 5
  after=$(awk "{print \$14 + \$15}" /proc/$pid/stat)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" "BEGIN { printf \"share of one core: %.2f%%\\n\", t * 100 / (5 * hz) }"
  kill $pid; wait $pid' sh "$build" 2>/dev/null

echo "== A whole match on the headless machine"
"$build/bench/match_bench"

echo "== A whole match replayed and checked on the headless machine (--verify)"
"$build/bench/replay_bench"

echo "== The computer's plan for one piece, by strength"
"$build/bench/computer_bench" 2>&1 | grep -E '^(BM_|Benchmark|-)'
