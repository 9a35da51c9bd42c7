/*
 * Adds two optional aids to the editing screen, each switched by its own editor option. One paints
 * the goal line over the grid. The other runs a small selection loop beside the board, redrawing
 * the nine speeds after each key, and hands back the choice as fall ticks.
 */
#include "editor/editor_comforts.h"

#include <algorithm>

#include "common/bios_keys.h"
#include "common/glyph_text.h"
#include "common/screen.h"
#include "common/system_services.h"
#include "editor/editor_state.h"
#include "editor/editor_options.h"

namespace {

// The game's goal line lies under the well's row 20; the editor's board starts three lines lower.
constexpr int GOAL_LINES[] = {3 + 293, 3 + 294};
constexpr int FIRST_GRID_BYTE = 2;
constexpr int LAST_GRID_BYTE = 21;
constexpr uint8_t GOAL_LINE_PLANES = 12;   // light red

// Under the speed at the right of the board.
constexpr int32_t PROMPT_OFFSET = 42 * BYTES_PER_LINE + 472 / 8;
// Byte 59 of the line; with digits two bytes apart, the ninth stands at byte 75, still inside the
// 80.
constexpr int32_t NUMBERS_OFFSET = 70 * BYTES_PER_LINE + 472 / 8;
constexpr int SPEED_COUNT = 9;
constexpr uint8_t NUMBER_COLOUR = 7;
constexpr uint8_t CHOSEN_COLOUR = 14;

void draw_speeds(const EditorState& state, int chosen)
{
    for (int position = 0; position < SPEED_COUNT; ++position) {
        const char number[2] = {static_cast<char>('1' + position), 0};
        draw_text(state.glyph_buffer.data(), number, NUMBERS_OFFSET + 2 * position,
                  position == chosen ? CHOSEN_COLOUR : NUMBER_COLOUR, 1);
    }
}

}  // namespace

void grid_lines_drawn()
{
    if (!editor_options().goal_line) {
        return;
    }
    for (const int line : GOAL_LINES) {
        for (int byte = FIRST_GRID_BYTE; byte <= LAST_GRID_BYTE; ++byte) {
            // Clearing all planes first removes the colours beneath; otherwise bits left in planes
            // 0 and 1 would tint the red.
            select_planes(ALL_PLANES);
            put_screen_byte(line * BYTES_PER_LINE + byte, 0);
            select_planes(GOAL_LINE_PLANES);
            put_screen_byte(line * BYTES_PER_LINE + byte, 0xFF);
        }
    }
}

bool choose_speed_in_view(const EditorState& state, uint8_t fall_ticks, uint8_t& chosen)
{
    // On this path chosen is left untouched.
    if (!editor_options().speed_in_view) {
        return false;
    }
    // Speed n falls a row every 10 - n ticks; a level never given a speed starts on 1.
    int position = std::clamp(SPEED_COUNT - int(fall_ticks), 0, SPEED_COUNT - 1);
    draw_text(state.glyph_buffer.data(), "SELECT SPEED", PROMPT_OFFSET, 15, 1);
    // Keys typed before the prompt appeared must not choose a speed.
    flush_keyboard_dos();
    for (;;) {
        draw_speeds(state, position);
        const uint16_t key = read_key();
        if (key_character(key) == CHAR_ENTER) {
            // Turns the position back into ticks: 3 ticks start at position 6, shown as 7, and
            // Enter there gives 9 - 6 = 3. Ticks above 9 are clamped to position 0, so Enter then
            // returns 9.
            chosen = static_cast<uint8_t>(SPEED_COUNT - position);
            return true;
        }
        if (key_scan(key) == SCAN_LEFT && position > 0) {
            --position;
        } else if (key_scan(key) == SCAN_RIGHT && position < SPEED_COUNT - 1) {
            ++position;
        }
    }
}
