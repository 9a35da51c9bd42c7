/*
 * Copies a level record into the working grid while drawing it, hands the grid to mouse or
 * keyboard editing, and on Y copies grid and speed back. The record stays untouched until that
 * answer, so N needs no undoing. Both copies map rows through well_row_of_record_row, which puts
 * an unedited cell back into its own byte. The file on disk is not written here.
 */
#include "editor/grid_editor.h"

#include "common/glyph_text.h"
#include "common/mouse_services.h"
#include "common/screen.h"
#include "common/system_services.h"
#include "common/video_services.h"
#include "editor/editor_comforts.h"
#include "editor/editor_state.h"
#include "editor/keyboard_editing.h"
#include "editor/mouse_editing.h"
#include "editor/number_dialog.h"
#include "common/text_cells.h"

namespace {

constexpr int BAND_FIRST_BYTE = 25;   // x 200..263, under the palette and the pen preview
constexpr int BAND_LAST_BYTE = 32;
constexpr uint8_t BAND_PLANES = 7;    // light grey
constexpr int32_t SPEED_TEXT_OFFSET = 14 * BYTES_PER_LINE + 520 / 8;
constexpr int32_t SPEED_CHARACTER_OFFSET = 14 * BYTES_PER_LINE + 592 / 8;
constexpr int SPEED_COUNT = 9;
constexpr ScreenText SAVE_QUESTION = {19, 56, "SAVE LEVEL? Y/N"};
constexpr uint8_t SAVE_QUESTION_ATTRIBUTE = 0x78;   // dark grey on light grey

void draw_band()
{
    select_planes(BAND_PLANES);
    for (int line = 0; line < SCREEN_LINES; ++line) {
        for (int byte = BAND_FIRST_BYTE; byte <= BAND_LAST_BYTE; ++byte) {
            put_screen_byte(line * BYTES_PER_LINE + byte, 0xFF);
        }
    }
}

// The speed number shows as the character 58 - fall_ticks: "1".."9", ":" for a level never given one.
void draw_speed(const EditorState& state, uint8_t fall_ticks)
{
    draw_text(state.glyph_buffer.data(), "SPEED - ", SPEED_TEXT_OFFSET, 7, 1);
    const char speed[2] = {static_cast<char>(58 - fall_ticks), 0};
    draw_text(state.glyph_buffer.data(), speed, SPEED_CHARACTER_OFFSET, 15, 1);
}

void open_screen(EditorState& state, const uint8_t* record)
{
    flush_keyboard_dos();
    state.grid = {};
    set_video_mode(MODE_GRAPHICS);
    // The band goes first because the palette (x 208..223) and the pen preview (x 240..255) stand
    // on it and would be painted over.
    draw_band();
    draw_editor_frame();
    // The screen is black, so the cells need no clearing first.
    for (int column = 0; column < LEVEL_COLUMNS; ++column) {
        for (int record_row = 0; record_row < LEVEL_ROWS; ++record_row) {
            // draw_cell also stores the value in the grid, so this loop loads the level as well as
            // showing it.
            draw_cell(state.grid, column, well_row_of_record_row(record_row), record[level_cell_index(record_row, column)]);
        }
    }
    draw_speed(state, record[LEVEL_FALL_TICKS_OFFSET]);
    draw_palette(state.grid);
    state.pen = 0;
}

// Esc does not cancel: the dialog comes back until a speed is chosen.
uint8_t choose_fall_ticks()
{
    int speed = -1;
    while (speed < 0) {
        speed = choose_number(SPEED_COUNT, "SELECT SPEED");
    }
    // Speed index 0 gives 9 ticks, shown as 58 - 9 = 49, the character "1"; index 8 gives 1 tick,
    // shown as "9".
    return static_cast<uint8_t>(SPEED_COUNT - speed);
}

bool confirm_save()
{
    write_text(SAVE_QUESTION, SAVE_QUESTION_ATTRIBUTE);
    for (;;) {
        const uint8_t answer = read_console_key();
        if (answer == 'Y' || answer == 'y') {
            return true;
        }
        if (answer == 'N' || answer == 'n') {
            return false;
        }
    }
}

void store_grid(const EditGrid& grid, uint8_t fall_ticks, uint8_t* record)
{
    for (int column = 0; column < LEVEL_COLUMNS; ++column) {
        for (int record_row = 0; record_row < LEVEL_ROWS; ++record_row) {
            record[level_cell_index(record_row, column)] = grid.at(column, well_row_of_record_row(record_row));
        }
    }
    record[LEVEL_FALL_TICKS_OFFSET] = fall_ticks;
}

}  // namespace

void edit_level(EditorState& state, int k)
{
    // record() checks no bounds, so k must be the index of an existing level.
    uint8_t* record = state.levels.record(k);
    open_screen(state, record);
    if (reset_mouse() == MOUSE_PRESENT) {
        edit_with_mouse(state);
    } else {
        edit_with_keyboard(state);
    }
    uint8_t fall_ticks = 0;
    // This comes before the mode change, which clears the level from the screen; the save question
    // goes into text memory and so comes after it.
    const bool chosen_in_view = choose_speed_in_view(state, record[LEVEL_FALL_TICKS_OFFSET], fall_ticks);
    set_video_mode(MODE_TEXT);
    if (!chosen_in_view) {
        fall_ticks = choose_fall_ticks();
    }
    if (confirm_save()) {
        store_grid(state.grid, fall_ticks, record);
    }
}
