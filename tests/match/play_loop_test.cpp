#include <map>

#include "game/keyboard_capture.h"
#include "game/level_loader.h"
#include "game/match_start.h"
#include "game/pieces.h"
#include "game/play_loop.h"
#include "game/spawn.h"
#include "common/video_services.h"
#include "match_fixture.h"

namespace {

// A level in play: the keys defined, the graphics screen, start_level done, the handler installed.
class PlayLoopTest : public MatchTest {
protected:
    void start(const std::vector<std::string>& layout, int fall_ticks)
    {
        write_levels({level_record(layout, fall_ticks)});
        start_up_game();
        gs->keys = MATCH_SCAN_CODES;
        ms.sight_on = true;
        install_keyboard_handler(*gs);
        set_video_mode(MODE_GRAPHICS);
        ms.level_count = 1;
        ms.level_index = 0;
        start_level(*gs, ms);
        level_start = backend.ticks();
    }
    // Plays until the level ends or the script stops the program at end_tick; true for an outcome.
    bool play_until(uint32_t end_tick)
    {
        backend.close_window(end_tick);
        try {
            play_level(*gs, ms);
            return true;
        } catch (const ProgramEnd&) {
            return false;
        }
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

    uint32_t level_start = 0;
    std::array<std::vector<std::pair<uint32_t, int>>, 2> row_changes;
};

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
