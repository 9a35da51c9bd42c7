#!/usr/bin/env bash
# check_icons.sh HICOLOR_DIR GAME_ICON EDITOR_ICON
# Both icons in every size the theme looks in, each a square PNG of that size with transparency;
# the game's shows its falling piece in light magenta over a transparent well.
set -euo pipefail
hicolor="$1"
failed=0
for size in 16 22 24 32 48 64 128 256; do
  for name in "$2" "$3"; do
    icon="$hicolor/${size}x${size}/apps/$name.png"
    found="$(identify -format '%m %w %h %[channels]' "$icon" 2>&1 || true)"
    if [ "$found" != "PNG $size $size srgba" ]; then
      echo "$icon: $found"
      failed=1
    fi
  done
done
# The piece's top cell is the third of five across and the first of four down, the first cell is empty.
piece="$(convert "$hicolor/256x256/apps/$2.png" -format '%[pixel:p{128,32}] %[fx:p{25,32}.a]' info:)"
if [ "$piece" != "srgba(255,85,255,1) 0" ]; then
  echo "the game's icon shows $piece where its piece and an empty cell should be"
  failed=1
fi
exit $failed
