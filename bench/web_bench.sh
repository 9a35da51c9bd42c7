#!/bin/sh
# Measures the web pages in headless Chromium (bench/web_bench.js), then the desktop window's share
# of a core with the machine's floors (bench/idle_cpu_bench.cpp), so that the two stand in one
# report: bench/web_bench.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
platform/web/build "$build" build-web
cmake --build "$build" -j5 --target idle_cpu_bench >/dev/null
(cd tests/web && [ -d node_modules ] || npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
echo "== The machine's load: $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
WEB_BUILD="$PWD/build-web/pages" node bench/web_bench.js
echo "== The window's share of one core, with the machine's floors (1920 x 1080 screen)"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/idle_cpu_bench"
echo "== The machine's load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
