#!/bin/sh
# Runs the measurements on an X server of their own: bench/run_bench.sh [BUILD_DIR]
set -eu
build=${1:-build}
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bench/poll_cpu_bench"
xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bench/frame_bench" --benchmark_min_time=1
"$build/bench/match_bench"
