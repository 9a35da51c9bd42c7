// strengthreport <level.dat> <report.md> [seeds]
// Plays every level of level.dat with the computer at both wells, each strength against the one
// above it, and writes a markdown table of how often the stronger won. Each level is played from
// the seeds 1, 2, ... of the game's generator, once with the stronger at the left well and once at
// the right, so that neither side's place in the play loop counts.
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/computer/computer_keys.h"
#include "game/computer/computer_opponent.h"
#include "game/computer/strengths.h"
#include "game/match/match_state.h"
#include "game/rules/game_state.h"
#include "game/rules/level_loader.h"
#include "platform/headless/headless_backend.h"
#include "tools/levelplay/level_match.h"

namespace {

// Used when no third argument is given. Each seed is played twice, so this makes 20 plays of every
// level for a pair.
constexpr int DEFAULT_SEEDS = 10;

// How one level ended for the player at the left well.
enum class LeftResult : uint8_t { WON, LOST, UNDECIDED };

// The result is always told from the left well, whichever strength sits there. play_pair knows the
// seating and turns it into a win or loss of the stronger.
LeftResult play_level_between(const LevelFiles& files, int level_index, uint16_t seed, int left_strength,
                              int right_strength)
{
    // Both wells listen for the codes that computer_code gives for their player and key, so the
    // presses of one side cannot move the other's piece.
    KeyTable keys{};
    keys[KEY_LEAVE] = ESC_MAKE_CODE;
    keys[KEY_PAUSE] = P_MAKE_CODE;
    for (int player = 0; player < 2; ++player) {
        for (const PlayerKey key : {PlayerKey::LEFT, PlayerKey::ROTATE, PlayerKey::RIGHT, PlayerKey::DOWN}) {
            keys[key_index(player, key)] = computer_code(player, key);
        }
    }
    // The computer sits down once the level has started, at the play loop's first poll.
    std::optional<ComputerOpponent> computer;
    const LevelRun run = run_level(
        files, level_index, seed,
        [&](HeadlessBackend&, const GameState& gs) {
            // run_level calls this again and again during the level. The empty optional marks the
            // first call, so the computer is built once and keeps its state afterwards.
            if (!computer) {
                computer.emplace(gs, std::vector<ComputerOpponent::Place>{{0, left_strength}, {1, right_strength}},
                                 seed);
                // The input keeps a bare pointer into the optional, which is why computer is
                // declared outside the callback and before run_level.
                machine().input.set_source_beside(&*computer);
            }
        },
        keys);
    // The machine's input outlives this function but computer does not, so the pointer is taken
    // back before the return.
    machine().input.set_source_beside(nullptr);
    switch (run.outcome) {
    case OUTCOME_LEFT_CLEARED:
    case OUTCOME_RIGHT_TOPPED_OUT:
        return LeftResult::WON;
    case OUTCOME_RIGHT_CLEARED:
    case OUTCOME_LEFT_TOPPED_OUT:
        return LeftResult::LOST;
    // Any other outcome lands here, including a level that ended with none.
    default:
        return LeftResult::UNDECIDED;
    }
}

// Losses of the stronger are not stored: they are plays less stronger_won less undecided.
struct PairResult {
    int plays = 0;
    int stronger_won = 0;
    int undecided = 0;
};

// Plays strength weaker against weaker + 1, so weaker must lie below STRONGEST_STRENGTH.
PairResult play_pair(const LevelFiles& files, int levels, int seeds, int weaker)
{
    PairResult result;
    for (int level = 0; level < levels; ++level) {
        for (int seed = 1; seed <= seeds; ++seed) {
            for (const bool stronger_left : {true, false}) {
                const int left = stronger_left ? weaker + 1 : weaker;
                const int right = stronger_left ? weaker : weaker + 1;
                const LeftResult left_result =
                    play_level_between(files, level, static_cast<uint16_t>(seed), left, right);
                ++result.plays;
                result.undecided += left_result == LeftResult::UNDECIDED;
                // With the stronger at the right, a LOST for the left well is its win. UNDECIDED
                // equals neither value and adds nothing.
                result.stronger_won += left_result == (stronger_left ? LeftResult::WON : LeftResult::LOST);
            }
        }
    }
    return result;
}

// Rounds to the nearest whole percent by adding half the divisor first: 2 of 3 gives (200 + 1) / 3
// = 67, where plain division would give 66. whole must not be zero.
int percent(int part, int whole) { return (part * 100 + whole / 2) / whole; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: strengthreport <level.dat> <report.md> [seeds]\n");
        return 2;
    }
    const LevelFiles files = open_level_files(argv[1]);
    const int seeds = argc == 4 ? std::stoi(argv[3]) : DEFAULT_SEEDS;
    const int levels = files.levels ? level_count(files.levels.get()) : 0;
    // Turning away zero levels and seeds below 1 also keeps plays above zero, which percent
    // divides by.
    if (levels == 0 || !files.pictures || seeds < 1) {
        std::fprintf(stderr, "strengthreport: no levels in %s, or no prim.pic beside it\n", argv[1]);
        return 1;
    }
    // Opening for writing empties an earlier report, so it waits until the input has been checked.
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "strengthreport: cannot write %s\n", argv[2]);
        return 1;
    }
    // The total 2 * levels * seeds must agree with the loops in play_pair: 5 levels and 10 seeds
    // make 100 plays a pair.
    std::fprintf(out,
                 "# How the computer's strengths play against each other\n\n"
                 "Written by `cmake --build build --target strength_report` (`tools/strengthreport`). The\n"
                 "computer plays both wells of each of the %d bundled levels, a strength against the one\n"
                 "above it, from the seeds 1 to %d of the game's generator, each once with the stronger at\n"
                 "the left well and once at the right: %d levels a pair, on the game's own level start and\n"
                 "play loop on the headless machine. A level is won by clearing one's well or by the\n"
                 "neighbour topping out; one with no outcome after a quarter of an hour is undecided and\n"
                 "counts as no win.\n\n"
                 "| Strength | Keys a second | Reaction | Look-ahead | Fumbled pieces | Wasted bombs |\n"
                 "|---|---|---|---|---|---|\n",
                 levels, seeds, 2 * levels * seeds);
    for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
        const Strength& s = strength_of(strength);
        // The divisor is in ticks a second, so a reaction of 9 ticks prints as 0.49 s.
        std::fprintf(out, "| %d | %d | %.2f s | %d | %d%% | %d%% |\n", strength, s.pace.keys_per_second,
                     s.pace.reaction_ticks / 18.2065, s.lookahead_choices, s.fumble_percent, s.bomb_waste_percent);
    }
    std::fprintf(out, "\n| Pair | Levels | Stronger won | Undecided |\n|---|---|---|---|\n");
    // Stops one short of the strongest, which has nobody above it to play.
    for (int weaker = WEAKEST_STRENGTH; weaker < STRONGEST_STRENGTH; ++weaker) {
        const PairResult result = play_pair(files, levels, seeds, weaker);
        std::fprintf(out, "| %d against %d | %d | %d%% | %d%% |\n", weaker + 1, weaker, result.plays,
                     percent(result.stronger_won, result.plays), percent(result.undecided, result.plays));
        // A pair takes many levels to play, so each finished row is pushed out to the file at
        // once, while progress goes to stderr.
        std::fflush(out);
        std::fprintf(stderr, "%d against %d: %d of %d\n", weaker + 1, weaker, result.stronger_won, result.plays);
    }
    // Closing writes what is still buffered, so a failure there also makes the exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
