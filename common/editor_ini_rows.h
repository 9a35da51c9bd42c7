#pragma once
#include <array>
#include <string_view>

#include "common/ini_options.h"

// The level editor's section of pairfall.ini. The editor reads it; the game, which writes the file
// where it is missing, writes this section too, so its rows are here, below both programs.
inline constexpr std::string_view EDITOR_INI_SECTION = "leveledit";
inline constexpr IniRow EDITOR_GOAL_LINE = {"goal_line", false, "the level's goal line is drawn over the grid",
                                            "The game's goal line over the grid, in light red."};
inline constexpr IniRow EDITOR_SPEED_IN_VIEW = {
    "speed_in_view", false, "the speed is chosen on the editing screen from the level's own speed, the level in view",
    "The speed is chosen on the editing screen, with the level in view, starting from the level's own speed "
    "(Left, Right, Enter)."};
inline constexpr IniRow EDITOR_READABLE_COLOURS = {
    "readable_colours", false, "the number dialog's highlight in colours that read well",
    "The number dialog's highlight white on red instead of blue on green."};
inline constexpr std::array<IniRow, 3> EDITOR_INI_ROWS = {EDITOR_GOAL_LINE, EDITOR_SPEED_IN_VIEW,
                                                          EDITOR_READABLE_COLOURS};
