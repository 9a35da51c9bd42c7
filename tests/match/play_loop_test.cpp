#include <map>

#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_start.h"
#include "game/match/match_start.h"
#include "game/match/play_loop.h"
#include "game/rules/level_loader.h"
#include "game/rules/pieces.h"
#include "game/rules/spawn.h"
#include "game/rules/well_grid.h"
#include "match_fixture.h"

namespace {

// A level in play: the keys defined, the graphics screen, start_level done, the handler installed.
class PlayLoopTest : public MatchTest {
protected:
    void start(const std::vector<std::string>& layout, int fall_ticks)
    {
        ms.sight_on = true;
        start_level_in_play(level_record(layout, fall_ticks));
    }
    // Every change of a player's piece row, with the tick at which it was seen.
    void watch_rows()
    {
        backend.observe([this](HeadlessBackend& b) {
            for (int p = 0; p < 2; ++p) {
                if (row_changes[p].empty() || row_changes[p].back().second != gs->piece_row[p]) {
                    row_changes[p].push_back({b.ticks(), gs->piece_row[p]});
                }
            }
        });
    }
    std::vector<uint32_t> intervals(int player) const
    {
        std::vector<uint32_t> gaps;
        for (size_t i = 2; i < row_changes[player].size(); ++i) {
            gaps.push_back(row_changes[player][i].first - row_changes[player][i - 1].first);
        }
        return gaps;
    }

    std::array<std::vector<std::pair<uint32_t, int>>, 2> row_changes;
};

// A square low in the first column keeps the wells from being cleared by a landing.
const std::vector<std::string> KEEP_UNCLEARED = {"", "", "", "", "", "", "", "", "", "", "7"};

TEST_F(PlayLoopTest, ADropSettlesInTheSamePassAndTheOtherPieceDoesNotFall)
{
    start(KEEP_UNCLEARED, 9);
    const int16_t right_row = gs->piece_row[1];
    const uint32_t drop_tick = level_start + 4;
    tap(drop_tick, usage::S);
    watch_rows();
    ASSERT_FALSE(play_until(drop_tick + 12));
    // Down to the floor and a new piece at the entry, all within the tick of the key.
    ASSERT_GE(row_changes[0].size(), 4u);
    EXPECT_EQ(row_changes[0][1].first, drop_tick);
    EXPECT_GE(row_changes[0][1].second, 20);
    const int entry_row = SPAWN_TABLE[gs->shape[0]].row;
    EXPECT_EQ(row_changes[0][2], std::make_pair(drop_tick, entry_row));
    // The new piece waits a whole step before it falls.
    EXPECT_EQ(row_changes[0][3], std::make_pair(drop_tick + 10, entry_row + 1));
    // The right piece fell on its own time only.
    for (const auto& [tick, row] : row_changes[1]) {
        EXPECT_NE(tick, drop_tick) << "row " << row;
    }
    EXPECT_EQ(row_changes[1][0].second, right_row);
}

TEST_F(PlayLoopTest, APauseIgnoresASecondPressWithinItsGuardAndBothPiecesFallAtOnceAfterIt)
{
    start(KEEP_UNCLEARED, 9);
    const uint32_t pause_tick = level_start + 3;
    tap(pause_tick, usage::P);
    tap(pause_tick + 5, usage::P);    // within the guard: thrown away
    tap(pause_tick + 25, usage::D);   // any other key is ignored while paused
    tap(pause_tick + 30, usage::Q);   // the leave-play key too
    tap(pause_tick + 60, usage::P);   // the pause ends
    std::map<uint32_t, uint8_t> palette_1;
    watch_rows();
    const auto watch = [this, &palette_1](HeadlessBackend& b) {
        palette_1[b.ticks()] = machine().video.palette.get_register(1);
    };
    HeadlessBackend::Observer rows_watch;
    backend.observe([&, this](HeadlessBackend& b) {
        watch(b);
        for (int p = 0; p < 2; ++p) {
            if (row_changes[p].empty() || row_changes[p].back().second != gs->piece_row[p]) {
                row_changes[p].push_back({b.ticks(), gs->piece_row[p]});
            }
        }
    });
    const int16_t column = gs->piece_column[0];
    ASSERT_FALSE(play_until(pause_tick + 100));
    EXPECT_EQ(palette_1.at(pause_tick + 40), 0) << "colour 1 is black while paused";
    EXPECT_EQ(palette_1.at(pause_tick + 90), 1);
    EXPECT_EQ(gs->piece_column[0], column);
    // No fall while paused; then both pieces fall in the same tick, one row each.
    std::array<std::pair<uint32_t, int>, 2> first_after{};
    for (int p = 0; p < 2; ++p) {
        for (size_t i = 1; i < row_changes[p].size(); ++i) {
            ASSERT_FALSE(row_changes[p][i].first > pause_tick && row_changes[p][i].first < pause_tick + 60);
            if (row_changes[p][i].first >= pause_tick + 60) {
                first_after[p] = row_changes[p][i];
                EXPECT_EQ(row_changes[p][i].second, row_changes[p][i - 1].second + 1);
                break;
            }
        }
    }
    EXPECT_EQ(first_after[0].first, first_after[1].first);
    EXPECT_GE(first_after[0].first, pause_tick + 60 + 15) << "the guard after the pause";
}

TEST_F(PlayLoopTest, UnknownKeysAreThrownAwayWithoutDelayingOthers)
{
    start(KEEP_UNCLEARED, 9);
    const int16_t column = gs->piece_column[0];
    const uint32_t tick = level_start + 3;
    tap(tick, usage::X);
    tap(tick, usage::ENTER);
    tap(tick, usage::D);
    std::map<uint32_t, int16_t> columns;
    backend.observe([&, this](HeadlessBackend& b) { columns[b.ticks()] = gs->piece_column[0]; });
    ASSERT_FALSE(play_until(tick + 3));
    EXPECT_EQ(columns.at(tick + 1), column + 1);
}

TEST_F(PlayLoopTest, AFirstPieceWithNoRoomEndsTheLevelForItsPlayer)
{
    start({}, 9);
    // A later level with sound on starts without a pause, and its record is the one written below.
    gs->sound_on = true;
    ms.level_index = 1;
    // Find a start in which the two first shapes differ, and a cell that only the right one needs.
    uint32_t seed = 1;
    int column = -1, row = -1;
    for (; column < 0; ++seed) {
        gs->random_state = seed;
        start_level(*gs, ms);
        const SpawnPlace& left = SPAWN_TABLE[gs->shape[0]];
        const SpawnPlace& right = SPAWN_TABLE[gs->shape[1]];
        for (const CellOffset& cell : SHAPE_CELLS[gs->shape[1]][right.rotation]) {
            bool shared = false;
            for (const CellOffset& other : SHAPE_CELLS[gs->shape[0]][left.rotation]) {
                shared = shared || (left.column + other.column == right.column + cell.column &&
                                    left.row + other.row == right.row + cell.row);
            }
            if (!shared) {
                column = right.column + cell.column;
                row = right.row + cell.row;
            }
        }
        if (seed > 100) {
            FAIL() << "no start with two different first shapes";
        }
    }
    --seed;
    struct Case {
        bool block_both;
        uint8_t outcome;
    };
    for (const Case c : {Case{true, OUTCOME_LEFT_TOPPED_OUT}, Case{false, OUTCOME_RIGHT_TOPPED_OUT}}) {
        std::vector<std::string> layout(24, "..........");
        layout[static_cast<size_t>(row)][static_cast<size_t>(column)] = '5';
        if (c.block_both) {
            layout[1][4] = '5';   // where every shape enters
        }
        write_levels({level_record(layout, 9), level_record(layout, 9)});
        std::fclose(gs->level_file);
        gs->level_file = std::fopen("level.dat", "rb");
        gs->random_state = seed;
        start_level(*gs, ms);
        ASSERT_TRUE(play_until(backend.ticks() + 5));
        EXPECT_EQ(ms.level_outcome, c.outcome);
    }
}

// A bomb of the left player fires "barter"; the right player's new piece finds no room in the well he
// gets. His old piece, a vertical S resting on the floor at (9, 23), must not be touched again: an I
// at that pivot would reach rows 24..26, past the grid. His own timed fall is due in the same pass.
TEST_F(PlayLoopTest, APieceRefusedAfterABarterEndsTheLevelBeforeAnythingTouchesIt)
{
    start(KEEP_UNCLEARED, 9);
    const KeyTable keys = gs->keys;
    for (int p = 0; p < 2; ++p) {
        erase_piece(*gs, p, gs->piece_column[p], gs->piece_row[p], gs->shape[p], gs->rotation[p]);
    }
    // The left well: a barter square under the bomb's entry, squares on both sides of it.
    for (int column : {3, 5, 6}) {
        draw_cell(*gs, 0, column, 1, 4);
    }
    draw_cell(*gs, 0, 4, 1, BONUS_BARTER);
    gs->shape[0] = BOMB_SHAPE;
    gs->bombs[0] = 1;
    gs->piece_column[0] = BOMB_ENTRY_COLUMN;
    gs->piece_row[0] = BOMB_ENTRY_ROW;
    gs->shape[1] = SHAPE_S;
    gs->rotation[1] = 1;
    gs->piece_column[1] = 9;
    gs->piece_row[1] = 23;
    for (const CellOffset& cell : SHAPE_CELLS[SHAPE_S][1]) {
        draw_cell(*gs, 1, 9 + cell.column, 23 + cell.row, SHAPE_COLOURS[SHAPE_S]);
    }
    gs->next_shape = SHAPE_I;
    // Both timed falls are due in the first pass.
    const int32_t now = static_cast<int32_t>(backend.ticks());
    ms.fall_deadline = {now - 1, now - 1};
    ASSERT_TRUE(play_until(backend.ticks() + 5));
    EXPECT_EQ(ms.level_outcome, OUTCOME_RIGHT_TOPPED_OUT);
    EXPECT_EQ(gs->keys, keys);
    EXPECT_EQ(gs->wells.at(1, 9, FLOOR_ROW), FLOOR_VALUE);
}

struct FallRates {
    int level_fall_ticks;
    int right_fall_ticks;   // as an accelerator may leave it
};

class FallRateTest : public PlayLoopTest, public testing::WithParamInterface<FallRates> {};

TEST_P(FallRateTest, PiecesFallEveryFallTicksPlusOneTicksEachAtItsOwnRate)
{
    const FallRates rates = GetParam();
    start({}, rates.level_fall_ticks);
    gs->fall_ticks[1] = static_cast<int8_t>(rates.right_fall_ticks);
    watch_rows();
    // Up to ten steps of the slower piece, while the faster one is still on its way down: an empty
    // layout is won at the first landing.
    const int slower = std::max(rates.level_fall_ticks, rates.right_fall_ticks) + 1;
    const int faster = std::min(rates.level_fall_ticks, rates.right_fall_ticks) + 1;
    ASSERT_FALSE(play_until(level_start + static_cast<uint32_t>(std::min(10 * slower, 18 * faster))));
    for (int p = 0; p < 2; ++p) {
        const uint32_t step = static_cast<uint32_t>((p == 0 ? rates.level_fall_ticks : rates.right_fall_ticks) + 1);
        const std::vector<uint32_t> gaps = intervals(p);
        ASSERT_GE(gaps.size(), 3u);
        for (uint32_t gap : gaps) {
            EXPECT_EQ(gap, step) << "player " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, FallRateTest,
                         testing::Values(FallRates{9, 9}, FallRates{1, 1}, FallRates{9, 3}, FallRates{2, 7}));

}  // namespace
