/*
 * Checks how end_level turns leftover squares into points. Each case fills both wells with the
 * same 57 squares, sets a level outcome by hand instead of playing, and calls end_level once. One
 * well must then be empty and its squares credited to one player, while the other well and the
 * other score stay as they were.
 */
#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_end.h"
#include "game/match/level_start.h"
#include "game/match/match_start.h"
#include "game/rules/well_grid.h"
#include "match_fixture.h"

namespace {

struct Scoring {
    uint8_t outcome;
    int counted_well;
    std::array<int32_t, 2> score_after;   // from 1000 and 2000
};

class LevelEndTest : public MatchTest, public testing::WithParamInterface<Scoring> {};

int squares(const GameState& gs, int well)
{
    int count = 0;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < VISIBLE_ROWS; ++row) {
            count += gs.wells.at(well, column, row) != 0;
        }
    }
    return count;
}

// 57 squares in each well: colours and bonus squares in rows 0..23, the floor not counted.
TEST_P(LevelEndTest, CountsTheSquaresOfOneWellForTheBetterPlayer)
{
    const Scoring scoring = GetParam();
    write_levels({level_record({}, 5)});
    start_up_game();
    gs->keys = MATCH_SCAN_CODES;
    install_keyboard_handler(*gs);
    set_video_mode(MODE_GRAPHICS);
    ms.level_count = 1;
    start_level(*gs, ms);
    for (int well = 0; well < 2; ++well) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            // Clears whatever start_level drew, so that only the squares placed below are counted.
            for (int row = 0; row < VISIBLE_ROWS; ++row) {
                draw_cell(*gs, well, column, row, 0);
            }
        }
        for (int i = 0; i < 57; ++i) {
            // Never 0, so every square counts: i = 10 gives the bonus value 102, i = 16 the colour
            // 2.
            const uint8_t value = i % 10 == 0 ? static_cast<uint8_t>(100 + i % 8) : static_cast<uint8_t>(1 + i % 15);
            draw_cell(*gs, well, i % WELL_COLUMNS, 23 - i / WELL_COLUMNS * 2, value);
        }
        ASSERT_EQ(squares(*gs, well), 57);
    }
    ms.score = {1000, 2000};
    ms.level_outcome = scoring.outcome;
    end_level(*gs, ms);
    EXPECT_EQ(ms.score, scoring.score_after);
    EXPECT_EQ(squares(*gs, scoring.counted_well), 0);
    EXPECT_EQ(squares(*gs, 1 - scoring.counted_well), 57) << "the other well keeps its squares";
    EXPECT_EQ(gs->wells.at(scoring.counted_well, 0, FLOOR_ROW), FLOOR_VALUE);
    EXPECT_EQ(ms.level_index, 1);
}

// A topped-out level pays the other player one point per square in the loser's well: 2000 + 57 =
// 2057. A cleared level pays the player who cleared it three times the squares in the opponent's
// well: 1000 + 3 * 57 = 1171.
INSTANTIATE_TEST_SUITE_P(Outcomes, LevelEndTest,
                         testing::Values(Scoring{OUTCOME_LEFT_TOPPED_OUT, 0, {1000, 2057}},
                                         Scoring{OUTCOME_RIGHT_TOPPED_OUT, 1, {1057, 2000}},
                                         Scoring{OUTCOME_LEFT_CLEARED, 1, {1171, 2000}},
                                         Scoring{OUTCOME_RIGHT_CLEARED, 0, {1000, 2171}}));

}  // namespace
