// strengthreport <level.dat> <report.md> [seeds]
// Plays every level of level.dat with the computer at both wells, each strength against the one
// above it, and each strength against the slow person, and writes a markdown table of how often
// each won and how each played: keys a second and their spread, the time to place a piece, the
// holes left per row removed, the height it plays at. Each level is played from the seeds 1, 2, ...
// of the game's generator, once with each side at the left well, so that neither side's place in
// the play loop counts.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/computer/strengths.h"
#include "game/rules/level_loader.h"
#include "tools/strengthreport/strength_play.h"

namespace {

constexpr int DEFAULT_SEEDS = 10;
constexpr double TICKS_PER_SECOND = 18.2065;

// A side's wins over a series of levels, and how it played them.
struct Series {
    int plays = 0;
    int won = 0;
    int undecided = 0;
    int topped_out = 0;   // levels the side lost by a piece that found no room
    SeatFigures figures;
};

void add(SeatFigures& sum, const SeatFigures& one)
{
    sum.stack.pieces += one.stack.pieces;
    sum.stack.rows_removed += one.stack.rows_removed;
    sum.stack.holes_made += one.stack.holes_made;
    sum.stack.height_sum += one.stack.height_sum;
    sum.stack.tallest_tower = std::max(sum.stack.tallest_tower, one.stack.tallest_tower);
    sum.presses += one.presses;
    sum.gaps += one.gaps;
    sum.gap_ticks += one.gap_ticks;
    sum.gap_square_ticks += one.gap_square_ticks;
    if (one.shortest_gap_ticks != 0) {
        sum.shortest_gap_ticks =
            sum.shortest_gap_ticks == 0 ? one.shortest_gap_ticks : std::min(sum.shortest_gap_ticks, one.shortest_gap_ticks);
    }
    sum.placed += one.placed;
    sum.place_ticks += one.place_ticks;
    sum.first_keys += one.first_keys;
    sum.first_key_ticks += one.first_key_ticks;
}

// The side's results over every level and seed, it at either well against the other.
Series play_series(const LevelFiles& files, int levels, int seeds, int side, int other)
{
    Series series;
    for (int level = 0; level < levels; ++level) {
        for (int seed = 1; seed <= seeds; ++seed) {
            for (const int at : {0, 1}) {
                const std::array<int, 2> players = at == 0 ? std::array{side, other} : std::array{other, side};
                const LevelFigures played = play_strengths(files, level, static_cast<uint16_t>(seed), players,
                                                           static_cast<uint32_t>(seed * 131 + level));
                ++series.plays;
                series.won += won_by(played.outcome, at);
                series.undecided += played.outcome == OUTCOME_NONE;
                series.topped_out += played.outcome == (at == 0 ? OUTCOME_LEFT_TOPPED_OUT : OUTCOME_RIGHT_TOPPED_OUT);
                add(series.figures, played.seats[static_cast<size_t>(at)]);
            }
        }
    }
    return series;
}

int percent(int part, int whole) { return (part * 100 + whole / 2) / whole; }

struct KeyFigures {
    double per_second;
    double spread;   // the gaps' standard deviation over their mean
};
KeyFigures key_figures(const SeatFigures& f)
{
    const double mean = f.gap_ticks / f.gaps;
    const double variance = f.gap_square_ticks / f.gaps - mean * mean;
    return {TICKS_PER_SECOND / mean, std::sqrt(std::max(0.0, variance)) / mean};
}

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
    if (levels == 0 || !files.pictures || seeds < 1) {
        std::fprintf(stderr, "strengthreport: no levels in %s, or no prim.pic beside it\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "strengthreport: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "| Strength | Won against the slow person | Topped out | Keys a second | Spread of the gaps | Shortest gap | First key | Time to place a piece | Holes a row removed | Stack height | Tallest tower |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
        const Series s = play_series(files, levels, seeds, strength, SLOW_PERSON);
        const SeatFigures& f = s.figures;
        const KeyFigures keys = key_figures(f);
        std::fprintf(out, "| %d | %d%% | %d%% | %.1f | %.2f | %.2f s | %.2f s | %.2f s | %.2f | %.1f | %d |\n", strength,
                     percent(s.won, s.plays), percent(s.topped_out, s.plays), keys.per_second, keys.spread,
                     f.shortest_gap_ticks / TICKS_PER_SECOND, f.first_key_ticks / TICKS_PER_SECOND / f.first_keys,
                     f.place_ticks / TICKS_PER_SECOND / f.placed,
                     static_cast<double>(f.stack.holes_made) / std::max(1, f.stack.rows_removed),
                     static_cast<double>(f.stack.height_sum) / f.stack.pieces, f.stack.tallest_tower);
        std::fflush(out);
    }
    std::fprintf(out, "\n| Pair | Levels | Stronger won | Undecided |\n|---|---|---|---|\n");
    for (int weaker = WEAKEST_STRENGTH; weaker < STRONGEST_STRENGTH; ++weaker) {
        const Series s = play_series(files, levels, seeds, weaker + 1, weaker);
        std::fprintf(out, "| %d against %d | %d | %d%% | %d%% |\n", weaker + 1, weaker, s.plays, percent(s.won, s.plays),
                     percent(s.undecided, s.plays));
        std::fflush(out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
