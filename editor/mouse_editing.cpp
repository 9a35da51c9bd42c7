#include "editor/mouse_editing.h"

#include "common/glyph_text.h"
#include "common/mouse_services.h"
#include "common/screen.h"
#include "common/system_services.h"
#include "common/well_cell.h"
#include "common/bios_keys.h"
#include "editor/editor_state.h"
#include "editor/grid_drawing.h"
#include "editor/square_names.h"

namespace {

constexpr int32_t PEN_LABEL_OFFSET = 0 * BYTES_PER_LINE + 272 / 8;
constexpr uint8_t PEN_LABEL_COLOUR = 14;
constexpr int32_t HOVER_LABEL_OFFSET = 322 * BYTES_PER_LINE + 480 / 8;
constexpr uint8_t HOVER_LABEL_COLOUR = 13;
constexpr int PALETTE_MIN_X = 209;
constexpr int PALETTE_MAX_X = 223;
// No palette row: the hover label is blank.
constexpr int OFF_PALETTE = 25;
// Nothing shown yet: the first position always draws its label.
constexpr int NO_HOVER = 99;

// The hit tests count rows from line 2, one line above the cells, so a click on a cell's last
// line lands in the row below.
constexpr int row_at(int y) { return (y - 2) / CELL_HEIGHT; }
constexpr bool over_palette(int x) { return x >= PALETTE_MIN_X && x <= PALETTE_MAX_X; }
constexpr bool over_well(int x, int y) { return y > 2 && y < 338 && x > 16 && x < 176; }

void draw_label(const EditorState& state, int32_t offset, uint8_t colour, int value)
{
    draw_text(state.glyph_buffer.data(), square_label(value).data(), offset, colour, 1);
}

// Polls the mouse, with the hover label following the pointer over the palette, until a button
// goes down. Esc counts as the right button.
MouseReading wait_for_press(const EditorState& state)
{
    int last_hover = NO_HOVER;
    for (;;) {
        if (key_available() && key_character(read_key()) == CHAR_ESC) {
            return {MOUSE_RIGHT_BUTTON, 0, 0};
        }
        const MouseReading mouse = read_mouse();
        if (!over_palette(mouse.x)) {
            if (last_hover != OFF_PALETTE) {
                draw_label(state, HOVER_LABEL_OFFSET, HOVER_LABEL_COLOUR, -1);
                last_hover = OFF_PALETTE;
            }
        } else if (row_at(mouse.y) != last_hover) {
            last_hover = row_at(mouse.y);
            draw_label(state, HOVER_LABEL_OFFSET, HOVER_LABEL_COLOUR, palette_value(last_hover));
        }
        if ((mouse.buttons & (MOUSE_LEFT_BUTTON | MOUSE_RIGHT_BUTTON)) != 0) {
            return mouse;
        }
    }
}

void wait_for_release()
{
    while ((read_mouse().buttons & (MOUSE_LEFT_BUTTON | MOUSE_RIGHT_BUTTON)) != 0) {
    }
}

}  // namespace

void edit_with_mouse(EditorState& state)
{
    set_mouse_horizontal_range(0, 639);
    set_mouse_vertical_range(0, 349);
    for (;;) {
        draw_grid_and_pen(state);
        draw_label(state, PEN_LABEL_OFFSET, PEN_LABEL_COLOUR, state.pen);
        show_mouse_pointer();
        const MouseReading press = wait_for_press(state);
        hide_mouse_pointer();
        wait_for_release();
        if ((press.buttons & MOUSE_RIGHT_BUTTON) != 0) {
            return;
        }
        if (over_palette(press.x)) {
            state.pen = static_cast<int8_t>(palette_value(row_at(press.y)));
        }
        if (over_well(press.x, press.y)) {
            redraw_cell(state.grid, press.x / CELL_WIDTH - 1, row_at(press.y), static_cast<uint8_t>(state.pen));
        }
    }
}
