// The strength report and the computer's tests tell a person's stack from a tower by what one look
// at a well shows: the highest inner column against the middle of the others, the neighbour's
// horn walls and the lottery's squares in mid-air left out.
#include "tools/levelplay/stack_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/well_cell.h"
#include "game/rules/game_state.h"
#include "game/rules/spawn.h"

namespace {

// A well from its visible rows given bottom last ('#' a square, 'B' a bonus square); rows not
// given, above them, are empty.
ModelWell well_of(const std::vector<std::string>& bottom_rows)
{
    ModelWell well{};
    const int first = VISIBLE_ROWS - static_cast<int>(bottom_rows.size());
    for (size_t i = 0; i < bottom_rows.size(); ++i) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            const char c = bottom_rows[i][static_cast<size_t>(column)];
            well[model_index(column, first + static_cast<int>(i))] = c == '#' ? 1 : c == 'B' ? BONUS_FIRST : 0;
        }
    }
    return well;
}

std::vector<std::string> repeated(const std::string& row, int count) { return std::vector<std::string>(count, row); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StackWatchTest, TellsATowerFromTheStepsOfAStack)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int tower, highest, holes;
    };
    const std::vector<Case> cases = {
        {"a flat stack", repeated("##########", 3), 0, 3, 0},
        {"steps", {"....######", "..########", "##########"}, 0, 3, 0},
        {"a column standing ten rows up", joined(repeated("....#.....", 10), repeated("#########.", 2)), 10, 12, 0},
        {"the well filled on one side", joined(repeated("######....", 8), repeated("##########", 2)), 0, 10, 0},
        {"horn walls up both sides", joined(repeated("#........#", 17), repeated("#########.", 3)), 0, 20, 3},
        {"a lottery square in mid-air", joined({"....B.....", "..........", ".........."}, repeated("##.#######", 3)), 0, 6,
         2},
        {"a covered gap", {"#####.....", "##.##....."}, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StackShape shape = stack_shape(well_of(c.rows));
        EXPECT_EQ(shape.tower, c.tower);
        EXPECT_EQ(shape.highest, c.highest);
        EXPECT_EQ(shape.holes, c.holes);
    }
}

class StackWatchPlayTest : public testing::Test {
protected:
    // The well as the game holds it at a look, the piece in play of the next shape. A bomb is
    // never in the well; a shape's cells are taken out of it at its place of entry, empty here.
    void show(const std::vector<std::string>& rows, int pieces)
    {
        const ModelWell well = well_of(rows);
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            for (int row = 0; row < VISIBLE_ROWS; ++row) {
                gs->wells.at(0, column, row) = well[model_index(column, row)];
            }
        }
        gs->shape[0] = next_shape;
        if (next_shape != BOMB_SHAPE) {
            const SpawnPlace& entry = SPAWN_TABLE[next_shape];
            gs->piece_column[0] = entry.column;
            gs->piece_row[0] = entry.row;
            gs->rotation[0] = entry.rotation;
        }
        watch_stack(watch, *gs, pieces);
    }
    std::unique_ptr<GameState> gs = std::make_unique<GameState>();
    StackWatch watch;
    uint8_t next_shape = 0;
};

TEST_F(StackWatchPlayTest, CountsTheRowsShapesRemovedAndTheGapsTheyCovered)
{
    show({"#########.", "#########."}, 1);
    // An upright I went down the gap: four squares came, the two full rows went, two stayed.
    next_shape = BOMB_SHAPE;
    show({".........#", ".........#"}, 2);
    EXPECT_EQ(watch.rows_removed, 2);
    // The bomb took a square: no row of the piece's.
    next_shape = 0;
    show({".........#"}, 3);
    EXPECT_EQ(watch.rows_removed, 2);
    EXPECT_EQ(watch.holes_made, 0);
    // A shape left a gap covered in the first column.
    show({"#.........", "#.........", ".........#"}, 4);
    EXPECT_EQ(watch.rows_removed, 2);
    EXPECT_EQ(watch.holes_made, 1);
    EXPECT_EQ(watch.pieces, 4);
    // The same look again is the same piece.
    show({"#.........", "#.........", ".........#"}, 4);
    EXPECT_EQ(watch.holes_made, 1);
}

TEST_F(StackWatchPlayTest, ATowerInTheRowsWherePiecesEnterIsTheEndOfTheGameNotATower)
{
    show(joined(repeated("....#.....", 12), repeated("#########.", 2)), 1);
    EXPECT_EQ(watch.tallest_tower, 12);
    show(joined(repeated("....#.....", 20), repeated("#########.", 2)), 2);
    EXPECT_EQ(watch.tallest_tower, 12);
    EXPECT_EQ(watch.ceiling_towers, 1);
}

}  // namespace
