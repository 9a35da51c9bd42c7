// strengthreport <level.dat> <report.md> [seeds]
// Plays every level of level.dat with the computer at both wells, each strength against the one
// above it, and each strength against the slow person, and writes a markdown table of how often
// each won and how each played: keys a second and their spread, the time to place a piece, the
// holes left per row removed, the height it plays at. Each level is played from the seeds 1, 2, ...
// of the game's generator, once with each side at the left well, so that neither side's place in
// the play loop counts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/computer/strengths.h"
#include "game/rules/level_loader.h"
#include "tools/strengthreport/strength_play.h"

namespace {

constexpr int DEFAULT_SEEDS = 20;
// Has to agree with the constant of the same name in strength_play.cpp: that one turns the first
// table's ticks into seconds, this one the second table's.
constexpr double TICKS_PER_SECOND = 18.2065;

// A side's wins over a series of levels, and how it played them.
struct Series {
    int plays = 0;
    int won = 0;
    // Levels that ended with OUTCOME_NONE. They stay in plays, so they lower the share won.
    int undecided = 0;
    int topped_out = 0;   // levels the side lost by a piece that found no room
    int towers = 0;       // levels in which it stood a column above MOST_TOWER_ROWS
    SeatFigures figures;
};

// Adds up sums and counts, not averages, so that key_figures can work out one mean and one spread
// over the gaps of all the levels together. The stack's player and tallest_tower are left alone: a
// side changes wells within a series, and play_series judges the tower level by level.
void add(SeatFigures& sum, const SeatFigures& one)
{
    sum.stack.pieces += one.stack.pieces;
    sum.stack.rows_removed += one.stack.rows_removed;
    sum.stack.holes_made += one.stack.holes_made;
    sum.stack.height_sum += one.stack.height_sum;
    sum.presses += one.presses;
    sum.gaps += one.gaps;
    sum.gap_ticks += one.gap_ticks;
    sum.gap_square_ticks += one.gap_square_ticks;
    // Zero stands for no gaps, so it must not win the minimum. From a sum of 0, a level with 4
    // gives 4, a later one with 3 gives 3, and one with 0 changes nothing.
    if (one.shortest_gap_ticks != 0) {
        const int shortest = sum.shortest_gap_ticks;
        sum.shortest_gap_ticks = shortest == 0 ? one.shortest_gap_ticks : std::min(shortest, one.shortest_gap_ticks);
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
            // The well this side sits at, 0 for the left. Both seatings get the same level and the
            // same two seeds, so only the places differ.
            for (const int at : {0, 1}) {
                const std::array<int, 2> players = at == 0 ? std::array{side, other} : std::array{other, side};
                // The computer's seed follows from the seed and the level alone, so a run can be
                // repeated. Seed 1 gives 131 for level 0 and 132 for level 1, seed 2 starts at
                // 262; two pairs share no value as long as there are at most 131 levels.
                const LevelFigures played = play_strengths(files, level, static_cast<uint16_t>(seed), players,
                                                           static_cast<uint32_t>(seed * 131 + level));
                ++series.plays;
                series.won += won_by(played.outcome, at);
                series.undecided += played.outcome == OUTCOME_NONE;
                // The outcome names a well and not a side, so the one that means this side topped
                // out depends on where it sat.
                series.topped_out += played.outcome == (at == 0 ? OUTCOME_LEFT_TOPPED_OUT : OUTCOME_RIGHT_TOPPED_OUT);
                // Tested here because it is a maximum within one level, which would be lost in the
                // sums. A level counts once, however long the tower stood.
                series.towers += played.seats[static_cast<size_t>(at)].stack.tallest_tower > MOST_TOWER_ROWS;
                add(series.figures, played.seats[static_cast<size_t>(at)]);
            }
        }
    }
    return series;
}

// Rounds to the nearest whole percent, halves upwards, by adding half the divisor first: 1 of 8 is
// (100 + 4) / 8 = 13, 1 of 3 is (100 + 1) / 3 = 33. The whole must not be zero; main sees to that
// by asking for at least one level and one seed.
int percent(int part, int whole) { return (part * 100 + whole / 2) / whole; }

struct KeyFigures {
    double per_second;
    double spread;   // the gaps' standard deviation over their mean
};
// Needs at least one gap, as both figures divide by the mean. Gaps of 2 and 4 ticks have a mean of
// 3 and a mean square of 10, so the variance is 10 - 9 = 1, the spread 1 / 3 = 0.33 and the pace
// 18.2065 / 3 = 6.1 keys a second.
KeyFigures key_figures(const SeatFigures& f)
{
    const double mean = f.gap_ticks / f.gaps;
    const double variance = f.gap_square_ticks / f.gaps - mean * mean;
    // With gaps all but equal, rounding can bring the difference just below zero, and the square
    // root of that would not be a number.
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
    // A null files.levels counts as no levels, so level_count is called only with data to read.
    const int levels = files.levels ? level_count(files.levels.get()) : 0;
    // Comes before the report is opened, because opening it with "w" empties the one already
    // there.
    if (levels == 0 || !files.pictures || seeds < 1) {
        std::fprintf(stderr, "strengthreport: no levels in %s, or no prim.pic beside it\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "strengthreport: cannot write %s\n", argv[2]);
        return 1;
    }
    // Only the three %d are filled in. The other figures, such as the slow person's 11 ticks and 7
    // keys a second, are plain text and have to be edited by hand when the constants change. A
    // percent sign in the text is written twice, as this is a format string.
    std::fprintf(out,
                 "# How the computer's strengths play\n\n"
                 "Written by `cmake --build build --target strength_report` (`tools/strengthreport`); run it\n"
                 "again whenever `game/computer/strengths.h` or the planner changes. The computer plays each of\n"
                 "the %d bundled levels against the slow person and against the strength next to it, from the\n"
                 "seeds 1 to %d of the game's generator, each once at the left well and once at the right: %d\n"
                 "levels a match-up, on the game's own level start and play loop on the headless machine. A\n"
                 "level is won by clearing one's well or by the neighbour topping out; one with no outcome\n"
                 "after a quarter of an hour is undecided and counts as no win.\n\n"
                 "The slow person is the simulated player of the level report at a slower pace: he takes\n"
                 "0.6 s (11 ticks) over a new piece, then presses a key every 0.14 s (7 a second), each held\n"
                 "for a tick, and judges each place as the level report's player does.\n\n"
                 "## What each strength is\n\n"
                 "Each strength is a set of a person's faults, each at its rate, drawn from the computer's own\n"
                 "random source (a recording keeps the keys, so a replay is exact). Its time to a piece's\n"
                 "first key and between its keys are drawn around its pace from a log-normal spread (a\n"
                 "person's times are skewed, with a long tail); a placement with turns or far steps, or a bomb\n"
                 "to aim, takes longer to see, and pieces that fall fast hurry it (down to 70%% of its time to\n"
                 "the first key, its taps up to a fifth quicker). No two keys go down closer than 2 ticks\n"
                 "(0.11 s), as a held key repeats every 0.09 s. A key stays down 1 or 2 ticks, and the next\n"
                 "goes down as it comes up. Look-ahead: how many of the best places are judged again with the\n"
                 "next piece placed too. Misread: the shapes put a column aside from the best place, where\n"
                 "that looks nearly as good. Step too far: the shapes stepped sideways whose last step goes\n"
                 "one too far and comes back. Forgotten bombs fall where they enter. Height weight: how much a\n"
                 "rising stack worries it (the planner's own is -0.51); below that it notices a filling well\n"
                 "late. Every strength keeps its stack free of towers as a person does (a step of more than 3\n"
                 "rows between columns costs 0.3 a row).\n\n"
                 "| Strength | Pace: keys a second | Pace: first key | Spread of the first key | Spread of the gaps | Look-ahead | Misread | Step too far | Forgotten bombs | Height weight |\n"
                 "|---|---|---|---|---|---|---|---|---|---|\n",
                 levels, seeds, 2 * levels * seeds);
    for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
        std::fprintf(out, "%s\n", strength_row(strength).c_str());
    }
    // The heading's twelve columns are filled by the fprintf at the end of the loop below, so a
    // column added or moved has to change in both places.
    std::fprintf(out,
                 "\n## How each strength plays\n\n"
                 "As measured, in its levels against the slow person, beside its wins against the strength\n"
                 "below it. Keys a second: over the gaps between the keys of one shape (a bomb's wait for the\n"
                 "row of its strike left out), with their standard deviation as a share of their mean and the\n"
                 "shortest of them. First key: from a piece entering to its first key. Time to place a piece:\n"
                 "from a piece entering to the next one entering. Holes a row: the covered gaps its landings\n"
                 "left, per row it removed. Stack height: its highest column as each piece enters, in rows\n"
                 "above the floor, the level's own squares counted. Towers: the levels in which one of the\n"
                 "eight inner columns stood more than %d rows above the middle of them (the outer two are\n"
                 "where horns build walls; the lottery's squares in mid-air left out) while the stack stood\n"
                 "below the rows where pieces enter; the computer's tests hold every strength to none on\n"
                 "levels without bonuses. The neighbour's bonuses make some (a barter hands over his well, a\n"
                 "cut row leaves one column standing).\n\n"
                 "| Strength | Won against the one below | Won against the slow person | Topped out | Keys a second | Spread of the gaps | Shortest gap | First key | Time to place a piece | Holes a row | Stack height | Towers |\n"
                 "|---|---|---|---|---|---|---|---|---|---|---|---|\n",
                 MOST_TOWER_ROWS);
    // Totals over both kinds of match-up, for the closing line of the report.
    int undecided = 0, plays = 0;
    for (int strength = WEAKEST_STRENGTH; strength <= STRONGEST_STRENGTH; ++strength) {
        // The weakest strength has none below it and keeps the dash.
        std::string below = "-";
        if (strength > WEAKEST_STRENGTH) {
            // Just the wins and the counts of this match-up are used. How a strength plays is
            // taken from its levels against the slow person, so that every row is measured against
            // the same opponent.
            const Series pair = play_series(files, levels, seeds, strength, strength - 1);
            below = std::to_string(percent(pair.won, pair.plays)) + "%";
            undecided += pair.undecided;
            plays += pair.plays;
            // Progress goes to stderr as each match-up ends, apart from the report.
            std::fprintf(stderr, "%d against %d: %d of %d\n", strength, strength - 1, pair.won, pair.plays);
        }
        const Series s = play_series(files, levels, seeds, strength, SLOW_PERSON);
        undecided += s.undecided;
        plays += s.plays;
        std::fprintf(stderr, "%d against the slow person: %d of %d\n", strength, s.won, s.plays);
        const SeatFigures& f = s.figures;
        const KeyFigures keys = key_figures(f);
        // The sums are divided only here: 2200 ticks over 110 first keys are 20 ticks each, shown
        // as 1.10 s. Where no row was removed, the divisor of 1 makes the holes column show the
        // plain number of holes.
        std::fprintf(out, "| %d | %s | %d%% | %d%% | %.1f | %.2f | %.2f s | %.2f s | %.2f s | %.2f | %.1f | %d%% |\n",
                     strength, below.c_str(), percent(s.won, s.plays), percent(s.topped_out, s.plays), keys.per_second,
                     keys.spread, f.shortest_gap_ticks / TICKS_PER_SECOND,
                     f.first_key_ticks / TICKS_PER_SECOND / f.first_keys, f.place_ticks / TICKS_PER_SECOND / f.placed,
                     static_cast<double>(f.stack.holes_made) / std::max(1, f.stack.rows_removed),
                     static_cast<double>(f.stack.height_sum) / f.stack.pieces, percent(s.towers, s.plays));
        // Puts each finished row in the file at once, so the report can be read while the later
        // strengths are still playing.
        std::fflush(out);
    }
    std::fprintf(out, "\n%d of the %d levels played had no outcome after a quarter of an hour.\n", undecided, plays);
    // Closing writes out what is still buffered, so a write that fails at this point is seen only
    // in fclose's result and becomes exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
