// The planner's model of a piece must land it where the game's own piece operations do, pressed
// and timed as the play loop acts on them; otherwise the simulated players plan for another game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/video_services.h"
#include "game/rules/game_state.h"
#include "game/rules/pieces.h"
#include "game/rules/spawn.h"
#include "platform/headless/headless_backend.h"
#include "game/simulated_player/player_pace.h"
#include "game/simulated_player/piece_model.h"

namespace {

// The bottom rows of a bumpy well, '#' a square.
const std::vector<std::string> BOTTOM = {
    "#.........",
    "##....#..#",
    "##.#..##.#",
    "####.###.#",
};

class PieceModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        set_video_mode(MODE_GRAPHICS);
        reset_well();
    }
    // Empty above the bottom rows.
    void reset_well()
    {
        const int first_bottom_row = VISIBLE_ROWS - static_cast<int>(BOTTOM.size());
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            gs->wells.at(0, column, FLOOR_ROW) = FLOOR_VALUE;
            for (int row = 0; row < VISIBLE_ROWS; ++row) {
                const bool square = row >= first_bottom_row && BOTTOM[row - first_bottom_row][column] == '#';
                draw_cell(*gs, 0, column, row, square ? 7 : 0);
            }
        }
    }

    // The plan pressed through the piece operations, a key whenever the budget allows and a fall
    // step whenever the deadline has passed, the fall first, as the play loop meets them; where the
    // piece came to rest.
    PiecePlace play_in_game(const Plan& plan, int fall_ticks)
    {
        const PlayerPace pace;
        int budget = reaction_budget(pace);
        int deadline = fall_ticks;
        int keys_done = 0;
        for (int tick = 0;; ++tick) {
            if (tick > 0) {
                budget = next_budget(budget, pace);
            }
            if (tick > deadline) {
                deadline = tick + fall_ticks;
                if (!fall()) {
                    return here();
                }
            }
            for (PlanKey key = PlanKey::NONE;
                 budget >= KEY_COST && (key = due_key(plan, keys_done, gs->piece_row[0])) != PlanKey::NONE;) {
                budget -= KEY_COST;
                ++keys_done;
                if (key == PlanKey::DROP) {
                    while (fall()) {
                    }
                    return here();
                }
                press(key);
            }
        }
    }

    PiecePlace here() const { return {gs->piece_column[0], gs->piece_row[0], gs->rotation[0]}; }
    bool fall()
    {
        if (fall_piece(*gs, 0, gs->piece_column[0], gs->piece_row[0], gs->shape[0], gs->rotation[0]) !=
            MoveResult::MOVE_DONE) {
            return false;
        }
        ++gs->piece_row[0];
        return true;
    }
    void press(PlanKey key)
    {
        const PiecePlace at = here();
        if (key == PlanKey::ROTATE) {
            if (rotate_piece(*gs, 0, at.column, at.row, gs->shape[0], at.rotation) == MoveResult::MOVE_DONE) {
                apply_rotation(*gs, 0);
            }
            return;
        }
        const int step = key == PlanKey::LEFT ? -1 : 1;
        const MoveResult result = step < 0 ? shift_piece_left(*gs, 0, at.column, at.row, gs->shape[0], at.rotation)
                                           : shift_piece_right(*gs, 0, at.column, at.row, gs->shape[0], at.rotation);
        if (result == MoveResult::MOVE_DONE) {
            gs->piece_column[0] = static_cast<int16_t>(at.column + step);
        }
    }

    HeadlessBackend backend;
    std::unique_ptr<GameState> gs = std::make_unique<GameState>();
};

TEST_F(PieceModelTest, LandsEachShapeWhereTheGameDoes)
{
    for (int fall_ticks : {1, 4, 9}) {
        for (uint8_t shape = 0; shape < SHAPE_COUNT; ++shape) {
            for (int rotations = 0; rotations < ROTATIONS; ++rotations) {
                for (int shifts = -5; shifts <= 5; ++shifts) {
                    SCOPED_TRACE(testing::Message() << "fall ticks " << fall_ticks << ", shape " << int{shape} << ", "
                                                    << rotations << " turns, " << shifts << " steps");
                    reset_well();
                    gs->next_shape = shape;
                    ASSERT_EQ(spawn_piece(*gs, 0), SPAWN_PLACED);
                    const Plan plan{rotations, shifts, -1, 0};
                    const ModelLanding model = play_plan(model_well(*gs, 0), shape, here(), plan,
                                                         {0, fall_ticks, fall_ticks, reaction_budget({}), {}});
                    ASSERT_TRUE(model.valid);
                    EXPECT_EQ(model.place, play_in_game(plan, fall_ticks));
                }
            }
        }
    }
}

TEST_F(PieceModelTest, BombStrikesTheSquareItIsSteeredInto)
{
    // Down column 2 to the row of the square at (1, 21), then one step left into it; dropped down
    // column 3 onto the square at (3, 22); down column 2 without the step, onto (2, 23).
    struct Case {
        Plan plan;
        int target_column;
        int target_row;
    };
    const Case cases[] = {
        {{0, -2, 21, -1}, 1, 21},
        {{0, -1, -1, 0}, 3, 22},
        {{0, -2, -1, 0}, 2, 23},
    };
    gs->shape[0] = BOMB_SHAPE;
    for (const Case& c : cases) {
        const ModelLanding landing = play_plan(model_well(*gs, 0), BOMB_SHAPE, {BOMB_ENTRY_COLUMN, BOMB_ENTRY_ROW, 0},
                                               c.plan, {0, 1, 1, reaction_budget({}), {}});
        ASSERT_TRUE(landing.valid);
        EXPECT_TRUE(landing.hit);
        EXPECT_EQ(landing.target_column, c.target_column);
        EXPECT_EQ(landing.target_row, c.target_row);
    }
}

}  // namespace
