#!/bin/sh
# Measures the web pages in headless Chromium (bench/web_bench.js): bench/web_bench.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
platform/web/build "$build" build-web
(cd tests/web && [ -d node_modules ] || npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
WEB_BUILD="$PWD/build-web/pages" node bench/web_bench.js
