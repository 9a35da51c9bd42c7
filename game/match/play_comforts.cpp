/*
 * Shows a label while the game is paused and redraws both goal lines at moments of the level, each
 * only while its option is on. pause_shown keeps the screen bytes under the label in under_label
 * and pause_hidden writes them back, so a hide must follow a show with the option unchanged
 * between them. Both leave the plane selection as they found it.
 */
#include "game/match/play_comforts.h"

#include <array>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"

namespace {

constexpr char PAUSE_TEXT[] = "PAUSE";
constexpr int LABEL_BYTES = sizeof PAUSE_TEXT - 1;
// Centred on the screen, over the picture between the wells.
constexpr int32_t LABEL_OFFSET = (SCREEN_LINES / 2 - GLYPH_HEIGHT / 2) * BYTES_PER_LINE + (BYTES_PER_LINE - LABEL_BYTES) / 2;
constexpr uint8_t LABEL_COLOUR = 15;

// What the label covers, plane by plane.
std::array<std::array<uint8_t, LABEL_BYTES * GLYPH_HEIGHT>, 4> under_label{};

// The game's drawing goes on from the planes it had selected.
class PlaneSelection {
public:
    PlaneSelection() : map_mask_(machine().video.planar.map_mask()), read_plane_(machine().video.planar.read_plane()) {}
    ~PlaneSelection()
    {
        select_planes(map_mask_);
        select_read_plane(read_plane_);
    }
    PlaneSelection(const PlaneSelection&) = delete;
    PlaneSelection& operator=(const PlaneSelection&) = delete;

private:
    uint8_t map_mask_;
    uint8_t read_plane_;
};

// Counts along the label row by row: at 5 bytes a row, index 7 is row 1, byte 2.
int32_t label_byte(int index) { return LABEL_OFFSET + (index / LABEL_BYTES) * BYTES_PER_LINE + index % LABEL_BYTES; }

void draw_goal_lines(GameState& gs)
{
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
}

}  // namespace

void pause_shown(const GameState& gs)
{
    if (!options().pause_label) {
        return;
    }
    const PlaneSelection selection;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        select_read_plane(plane);
        for (int index = 0; index < LABEL_BYTES * GLYPH_HEIGHT; ++index) {
            under_label[plane][size_t(index)] = get_screen_byte(label_byte(index));
        }
    }
    // Drawn only after all four planes are saved, or the label itself would be kept as background.
    draw_text(gs.glyph_buffer.data(), PAUSE_TEXT, LABEL_OFFSET, LABEL_COLOUR, 1);
}

void pause_hidden()
{
    if (!options().pause_label) {
        return;
    }
    const PlaneSelection selection;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        // One plane is open at a time, so each byte goes back only to the plane it was read from.
        select_planes(PLANE_MASKS[plane]);
        for (int index = 0; index < LABEL_BYTES * GLYPH_HEIGHT; ++index) {
            put_screen_byte(label_byte(index), under_label[plane][size_t(index)]);
        }
    }
}

void level_shown(GameState& gs)
{
    if (options().steady_goal_line) {
        draw_goal_lines(gs);
    }
}

void square_counted(GameState& gs)
{
    if (options().steady_goal_line) {
        draw_goal_lines(gs);
    }
}
