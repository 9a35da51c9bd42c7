#!/usr/bin/env bash
# play_script_test.sh SOURCE_DIR
# Runs SOURCE_DIR's ./play and ./edit-levels in a scratch copy whose scripts/install-deps, cmake and
# programs are stand-ins that note how they were called, and checks: the files named on the command
# line are the caller's; the program runs in build/play; only the programs and the play directory
# are built, a first configuration without the tests; --help and -h are answered by a built
# program before anything is installed, so a package manager holding the lock does not stop them.
set -euo pipefail
source_dir="$1"
scratch="$(realpath "$(mktemp -d "${TEST_TMPDIR:-/tmp}/play_script.XXXXXX")")"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
caller="$scratch/caller"
log="$scratch/log"
mkdir -p "$tree/scripts" "$tree/build/game" "$tree/build/editor" "$tree/build/play" "$caller/sub" "$scratch/bin"
cp "$source_dir/play" "$source_dir/edit-levels" "$tree/"
cp "$source_dir/scripts/run-in-play-directory" "$tree/scripts/"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The stand-ins. install-deps fails as it does while another package manager holds the lock.
cat > "$tree/scripts/install-deps" <<STUB
#!/usr/bin/env bash
echo "install-deps \$*" >> "$log"
[ ! -e "$scratch/locked" ]
STUB
cat > "$scratch/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "cmake \$*" >> "$log"
STUB
for program in game/pairfall editor/leveledit; do
  cat > "$tree/build/$program" <<STUB
#!/usr/bin/env bash
printf '%s\n' "$(basename $program) in \$PWD" "\$@" >> "$log"
STUB
done
chmod +x "$tree/scripts/install-deps" "$scratch/bin/cmake" "$tree/build/game/pairfall" "$tree/build/editor/leveledit"
export PATH="$scratch/bin:$PATH"

run() { : > "$log"; (cd "$caller/sub" && "$@") || fail "$* ended with status $?"; }
expect_log() {
  local expected="$1" what="$2"
  if [ "$(cat "$log")" != "$expected" ]; then
    fail "$what"
    diff <(echo "$expected") "$log" || true
  fi
}

run "$tree/play" --record mine.pfr --replay=../old.pfr --speed 2 --replay /abs/x.pfr --record= --here
expect_log "install-deps 
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j$(nproc) --target pairfall leveledit play_dir
pairfall in $tree/build/play
--record
$caller/sub/mine.pfr
--replay=$caller/old.pfr
--speed
2
--replay
/abs/x.pfr
--record=
--here" "./play: the caller's files, in build/play, a first configuration without the tests"

# A build directory that was configured keeps its choice of the tests.
touch "$tree/build/CMakeCache.txt"
run "$tree/edit-levels" --no-mouse
expect_log "install-deps 
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j$(nproc) --target pairfall leveledit play_dir
leveledit in $tree/build/play
--no-mouse" "./edit-levels: in build/play, the configured build directory kept"

touch "$scratch/locked"
for answer in --help -h --version; do
  run "$tree/play" "$answer"
  expect_log "pairfall in $tree
$answer" "./play $answer: answered at once by the built game"
done
: > "$log"
(cd "$caller/sub" && "$tree/play" --record x.pfr) && fail "./play went on without its packages"

[ "$failures" -eq 0 ]
