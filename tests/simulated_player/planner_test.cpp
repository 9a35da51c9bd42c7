// The planner tries a bomb's bonus squares out by the game's own rules on a copy of the game; those
// rules draw as they go, and the screen must still show the game alone afterwards.
#include "game/simulated_player/planner.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/shapes.h"
#include "game/rules/spawn.h"
#include "tests/rules/game_fixture.h"

namespace {

class PlannerTest : public GameTest {
protected:
    std::vector<uint8_t> planes() const
    {
        std::vector<uint8_t> bytes;
        for (int plane = 0; plane < 4; ++plane) {
            bytes.insert(bytes.end(), screen().plane(plane), screen().plane(plane) + PlanarScreen::PLANE_BYTES);
        }
        return bytes;
    }
};

TEST_F(PlannerTest, ABombsTrialsLeaveTheScreenAsItWas)
{
    clear_wells();
    // A bomb over a row of bonus squares whose effects redraw both wells: a cut row, a barter, a
    // Xerox and "3 bombs" within its reach.
    fill_well(0, rows({}, {"..ABGH....", "##########"}));
    fill_well(1, rows({}, {"#.#.#.#.#.", "##########"}));
    enter_bomb(gs, 0);
    place_piece(gs, 1, SHAPE_O, 0, 4, 2);
    const std::vector<uint8_t> planes_before = planes();
    const uint64_t writes_before = screen().writes();

    const Plan plan = choose_plan(gs, 0, PieceTiming{0, 100, 9, 0, PlayerPace{}}, PlannerKnobs{});

    EXPECT_TRUE(plan.shifts != 0 || plan.side_step != 0) << "the bomb is steered to a square";
    EXPECT_EQ(planes(), planes_before);
    EXPECT_EQ(screen().writes(), writes_before);
    expect_screen_shows_well(0);
    expect_screen_shows_well(1);
}

}  // namespace
