/*
 * Sets up a GameState by hand, runs the game's own draw functions on it and compares the resulting
 * 640 x 350 screen with a stored picture. The tests start from compose_play_screen; two of them
 * then draw more on top. Later drawing covers earlier drawing, so the order of the calls is part
 * of the expected picture.
 */
#include <cstring>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "game/rules/bonus.h"
#include "game/rules/counters.h"
#include "game/rules/indicators.h"
#include "game/rules/pieces.h"
#include "game/rules/spawn.h"
#include "tests/rules/game_fixture.h"
#include "golden_frame.h"

namespace {

// Whole play screens composed from our own fixtures, compared pixel for pixel with the pictures
// in golden/. PAIRFALL_UPDATE_GOLDEN=1 writes them anew instead.
class GoldenTest : public GameTest {
protected:
    void expect_matches_golden(const std::string& name) { expect_frame_matches_golden(GOLDEN_DIR, name); }

    // Stand-ins for the background and the prim.pic regions.
    void draw_furniture()
    {
        // Each byte lights two of its eight pixels, and the pair moves one pixel right per line
        // (0x88, 0x44, 0x22, 0x11), giving diagonals that repeat every four lines.
        for (int line = 0; line < 350; ++line) {
            select_planes(8);
            for (int byte = 0; byte < 80; ++byte) {
                put_screen_byte(line * 80 + byte, static_cast<uint8_t>(0x88 >> (line % 4)));
            }
        }
        // The colour 0 box lies inside this one, so it has to be painted second.
        paint(264, 94, 112, 59, 1);
        paint(288, 113, 64, 28, 0);
        paint(240, 5, 152, 31, 1);
        paint(192, 205, 112, 41, 1);
        paint(336, 205, 112, 41, 1);
    }

    void name_players(const char* left, const char* right)
    {
        std::strncpy(gs.players[0].name, left, sizeof(gs.players[0].name));
        std::strncpy(gs.players[1].name, right, sizeof(gs.players[1].name));
    }

    // A level in play: both wells from one design, the left player's T on its way down, the right
    // player's bomb in the air.
    void compose_play_screen()
    {
        draw_furniture();
        gs.bombs = {3, 7};
        draw_bomb_reserve(gs, 0);
        draw_bomb_reserve(gs, 1);
        draw_level_number(gs, 11);
        draw_scores(gs, 12345, 987);
        name_players("ALICE", "BORIS");
        draw_well_frame(gs, 0);
        draw_well_frame(gs, 1);
        gs.fall_ticks = {6, 2};
        draw_speed(gs);
        // Rows 15 to 18 hold each of the eight bonus kinds once.
        const std::vector<std::string> design = {
            "..........", "..........", "..........", "..........", "..........", "..........",
            "..........", "..........", "..........", "..........", "..........", "..........",
            "..........", "..........", "..........", "....A.....", "...1B2....", "..3CDE5...",
            ".#7FGH9a#.", "##bcdef###", "#######.##", "##.#######", "####.#####", "#.########",
        };
        fill_well(0, design);
        fill_well(1, design);
        gs.next_shape = SHAPE_T;
        spawn_piece(gs, 0);
        // fall_piece is given the row and leaves piece_row to its caller, so the row advances only
        // when the move was made.
        for (int i = 0; i < 5; ++i) {
            if (fall_piece(gs, 0, gs.piece_column[0], gs.piece_row[0], gs.shape[0], gs.rotation[0]) == MoveResult::MOVE_DONE) {
                ++gs.piece_row[0];
            }
        }
        gs.shape[1] = BOMB_SHAPE;
        draw_bomb(gs, 1, 6, 9);
        // The shape is given outright because spawn_piece has drawn a random next_shape.
        draw_preview(gs, SHAPE_L);
        draw_goal_line(gs, 0);
        draw_goal_line(gs, 1);
    }
};

TEST_F(GoldenTest, PlayScreen)
{
    compose_play_screen();
    expect_matches_golden("play_screen.png");
}

TEST_F(GoldenTest, PlayScreenWithSightAfterHorns)
{
    compose_play_screen();
    // The grid stores a bonus as 100 plus its kind; the call takes the bare kind, 0..7.
    fire_bonus(gs, 0, BONUS_HORNS - 100, 0);
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
    draw_sight(gs);
    expect_matches_golden("play_screen_sight.png");
}

TEST_F(GoldenTest, RatingTransfer)
{
    compose_play_screen();
    fill_score_panels();
    draw_text(gs.glyph_buffer.data(), "ALICE", 207 * 80 + 25, 1, 1);
    draw_text(gs.glyph_buffer.data(), "BORIS", 207 * 80 + 43, 2, 0);
    draw_scores(gs, -120, 1530);
    expect_matches_golden("rating_transfer.png");
}

}  // namespace
