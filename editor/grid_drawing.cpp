/*
 * Draws the pen preview last, in a column beyond 0..9, so no level cell is changed.
 */
#include "editor/grid_drawing.h"

#include <cstdint>

#include "editor/edit_board.h"
#include "editor/editor_comforts.h"
#include "editor/editor_state.h"

void draw_grid_and_pen(EditorState& state)
{
    draw_grid_lines();
    grid_lines_drawn();
    redraw_cell(state.grid, PEN_PREVIEW_COLUMN, 0, static_cast<uint8_t>(state.pen));
}
