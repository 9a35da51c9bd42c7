// The simulated player on the game's own level start and play loop: he types at his pace, holds
// each key for a tick, takes his reaction time over each new piece, and clears a well he can.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/match/match_state.h"
#include "tests/match/match_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/levelplay/level_match.h"

namespace {

namespace fs = std::filesystem;

// Row 20, the last above the goal line, wants one upright I or a few pieces more; the rows under
// the line have a gap each.
const std::vector<std::string> ONE_GAP = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "3333.33333", "22222.2222", "2222.22222", "222222.222",
};
// Four rows to fill above the goal line.
const std::vector<std::string> FOUR_ROWS = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "..5....5..", "5.55..55.5", "55.55.5555", "5555.55.55", "66.6666666", "666666.666", "6666.66666",
};

struct Typed {
    uint32_t tick;
    uint16_t usage;
    bool down;
};

class SimulatedPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / "prim.pic", dir.path() / "prim.pic");
        dir.write("level.dat", concatenated({level_record(ONE_GAP, 5), level_record(FOUR_ROWS, 4)}));
        files = open_level_files(dir.path() / "level.dat");
        ASSERT_TRUE(files.levels && files.pictures);
    }
    static std::vector<uint8_t> concatenated(const std::vector<std::vector<uint8_t>>& records)
    {
        std::vector<uint8_t> bytes;
        for (const std::vector<uint8_t>& record : records) {
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    }

    // Both players at their paces, with habits or none; what each typed, and when each of his
    // pieces entered.
    LevelRun play(int level_index, uint16_t seed, std::array<PlayerPace, 2> paces,
                  const std::shared_ptr<Habits>& habits = nullptr)
    {
        std::array<SimulatedPlayer, 2> players = {SimulatedPlayer(0, PLAYER_KEYS[0], paces[0], {}, habits),
                                                  SimulatedPlayer(1, PLAYER_KEYS[1], paces[1], {}, habits)};
        typed = {};
        entered = {};
        return run_level(files, level_index, seed, [&](HeadlessBackend& b, const GameState& gs) {
            for (int p = 0; p < 2; ++p) {
                const int pieces = players[p].pieces();
                for (const KeyPress& key : players[p].keys_now(gs, b.ticks())) {
                    typed[p].push_back({b.ticks(), key.usage, key.down});
                    key.down ? b.key_down(b.ticks(), key.usage) : b.key_up(b.ticks(), key.usage);
                }
                if (players[p].pieces() != pieces) {
                    entered[p].push_back({b.ticks(), typed[p].size()});
                }
            }
        });
    }

    TempDir dir;
    LevelFiles files;
    std::array<std::vector<Typed>, 2> typed;
    struct Entry {
        uint32_t tick;
        size_t keys_before;   // the keys typed until then
    };
    std::array<std::vector<Entry>, 2> entered;
};

TEST_F(SimulatedPlayerTest, TypesAtHisPaceHoldsEachKeyForATickAndClearsTheWell)
{
    for (const PlayerPace pace : {PlayerPace{}, PlayerPace{3, 12}, PlayerPace{12, 3}}) {
        const uint32_t fewest_ticks_between = (KEY_COST + budget_per_tick(pace) - 1) / budget_per_tick(pace);
        for (uint16_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << pace.keys_per_second << " keys a second, seed " << seed);
            const LevelRun run = play(0, seed, {pace, pace});
            EXPECT_TRUE(run.outcome == OUTCOME_LEFT_CLEARED || run.outcome == OUTCOME_RIGHT_CLEARED);
            for (int p = 0; p < 2; ++p) {
                ASSERT_FALSE(typed[p].empty());
                ASSERT_FALSE(entered[p].empty());
                uint32_t last_down = 0;
                for (size_t i = 0; i < typed[p].size(); ++i) {
                    const Typed& key = typed[p][i];
                    if (!key.down) {
                        continue;
                    }
                    // Released a tick later, before the next key goes down.
                    if (i + 1 < typed[p].size()) {
                        EXPECT_FALSE(typed[p][i + 1].down);
                        EXPECT_EQ(typed[p][i + 1].usage, key.usage);
                        EXPECT_EQ(typed[p][i + 1].tick, key.tick + 1);
                    }
                    if (last_down != 0) {
                        EXPECT_GE(key.tick - last_down, fewest_ticks_between) << "at tick " << key.tick;
                    }
                    last_down = key.tick;
                }
                // The first key for each piece comes a reaction time after it entered.
                for (const Entry& entry : entered[p]) {
                    for (size_t i = entry.keys_before; i < typed[p].size(); ++i) {
                        if (typed[p][i].down) {
                            EXPECT_GE(typed[p][i].tick - entry.tick, static_cast<uint32_t>(pace.reaction_ticks));
                            break;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(SimulatedPlayerTest, TheQuickerPlayerWinsTheRace)
{
    const PlayerPace quick{8, 5};
    const PlayerPace slow{2, 18};
    int quick_wins = 0;
    constexpr int PLAYS = 6;
    for (uint16_t seed = 1; seed <= PLAYS; ++seed) {
        // The quick player in either well.
        quick_wins += play(1, seed, {quick, slow}).outcome == OUTCOME_LEFT_CLEARED;
        quick_wins += play(1, seed, {slow, quick}).outcome == OUTCOME_RIGHT_CLEARED;
    }
    EXPECT_GE(quick_wins, 2 * PLAYS - 2) << quick_wins;
}

// Habits of a clockwork that steps every shape one column too far: its first key six ticks after a
// piece, then a key every three ticks, each held two.
class SteppingTooFar : public Habits {
public:
    PlayerPace pace_at(int) override { return {6, 6}; }
    double first_key_ticks(const Plan&, bool, const PlayerPace&) override { return 6; }
    double gap_ticks(const PlayerPace&) override { return 3; }
    int hold_ticks() override { return 2; }
    int misread() override { return 0; }
    bool overshoots() override { return true; }
};

TEST_F(SimulatedPlayerTest, WithHabitsHeStepsTooFarStepsBackAndStillClearsTheWell)
{
    for (uint16_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const LevelRun run = play(1, seed, {PlayerPace{6, 6}, PlayerPace{6, 6}}, std::make_shared<SteppingTooFar>());
        EXPECT_TRUE(run.outcome == OUTCOME_LEFT_CLEARED || run.outcome == OUTCOME_RIGHT_CLEARED);
        for (int p = 0; p < 2; ++p) {
            const PlayerKeys& keys = PLAYER_KEYS[static_cast<size_t>(p)];
            std::vector<Typed> downs;
            for (size_t i = 0; i < typed[p].size(); ++i) {
                const Typed& key = typed[p][i];
                if (!key.down) {
                    continue;
                }
                downs.push_back(key);
                // Held two ticks, the key after it three ticks on.
                const auto up = std::find_if(typed[p].begin() + static_cast<std::ptrdiff_t>(i) + 1, typed[p].end(),
                                             [&](const Typed& t) { return t.usage == key.usage; });
                if (up != typed[p].end()) {
                    EXPECT_FALSE(up->down);
                    EXPECT_EQ(up->tick, key.tick + 2);
                }
            }
            int back_steps = 0;
            for (size_t i = 1; i < downs.size(); ++i) {
                EXPECT_GE(downs[i].tick - downs[i - 1].tick, 3u);
                if (i >= 2 && downs[i].usage == keys.down) {
                    const uint16_t a = downs[i - 2].usage, b = downs[i - 1].usage;
                    back_steps += (a == keys.left && b == keys.right) || (a == keys.right && b == keys.left);
                }
            }
            EXPECT_GT(back_steps, 0) << "player " << p;
        }
    }
}

}  // namespace
