// levelreport <level.dat> <levels.txt> <report.md> [plays]
// Plays every level of level.dat many times with two simulated players and writes a markdown
// table of how it went: the pieces the winner needed, how often a player topped out, which of the
// level's bonus squares were set off, the shortest win. The titles come from the level set's text.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/match/match_state.h"
#include "game/simulated_player/player_pace.h"
#include "tools/levelplay/level_summary.h"

namespace {

constexpr int DEFAULT_PLAYS = 200;
constexpr int FIRST_SEED = 1;

// Indexed by bonus value minus BONUS_FIRST and by the kind numbers of kind_fires, so the order
// must be that of the bonus values. The indefinite square stands outside this table and is named
// separately.
constexpr const char* BONUS_NAMES[BONUS_KIND_COUNT] = {
    "cut row", "accelerator", "3 bombs", "horns for neighbour", "lottery", "to start", "barter", "Xerox",
};
constexpr const char* INDEFINITE_NAME = "indefinite";

std::vector<LevelBytes> read_levels(const std::string& path)
{
    std::vector<LevelBytes> levels;
    std::ifstream in(path, std::ios::binary);
    LevelBytes level{};
    // A record cut short at the end of the file makes read fail and is dropped. A file that cannot
    // be opened gives an empty list the same way.
    while (in.read(reinterpret_cast<char*>(level.data()), level.size())) {
        levels.push_back(level);
    }
    return levels;
}

std::vector<std::string> read_titles(const std::string& path)
{
    std::vector<std::string> titles;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Speed lines, well rows and comments do not start with this word. Titles are matched to
        // the records by position alone, so both files must hold the levels in the same order.
        if (line.rfind("level ", 0) == 0) {
            titles.push_back(line.substr(6));
        }
    }
    return titles;
}

std::string square_name(const LevelSquare& square)
{
    const std::string name = square.value == BONUS_INDEFINITE ? INDEFINITE_NAME : BONUS_NAMES[square.value - BONUS_FIRST];
    return name + " (" + std::to_string(square.column) + "," + std::to_string(square.row) + ")";
}

// Rounds to the nearest whole percent, halves upwards: 1 of 8 gives (100 + 4) / 8 = 13. The whole
// must not be 0, which main ensures by refusing fewer than one play.
std::string percent(int part, int whole) { return std::to_string((part * 100 + whole / 2) / whole) + "%"; }

// previous_median: the median pieces to win of the level before, 0 for none.
void write_row(std::FILE* out, int number, const std::string& title, const LevelBytes& level,
               const LevelSummary& summary, int previous_median)
{
    // Turns the fall ticks of the record back into the speed users see: 3 ticks are speed 7.
    std::fprintf(out, "| %d | %s | %d |", number, title.c_str(), 10 - level[LEVEL_FALL_TICKS_OFFSET]);
    const int median = summary.win_percentile(50);
    // Each of the three branches has to fill the same four cells, median, percentiles, step and
    // seconds, or the rest of the row slips out of its columns.
    if (summary.win_pieces.empty()) {
        std::fprintf(out, " no win | | | |");
    } else if (previous_median == 0) {
        std::fprintf(out, " %d | %d-%d | | %.0f |", median, summary.win_percentile(10), summary.win_percentile(90),
                     summary.median_win_seconds());
    } else {
        // The step is a ratio: a median of 30 after one of 24 prints 1.25. The branch above keeps
        // a previous median of 0 out of this division.
        std::fprintf(out, " %d | %d-%d | %.2f | %.0f |", median, summary.win_percentile(10),
                     summary.win_percentile(90), static_cast<double>(median) / previous_median,
                     summary.median_win_seconds());
    }
    std::fprintf(out, " %s | %s |", percent(summary.topped_out, summary.plays).c_str(),
                 percent(summary.undecided, summary.plays).c_str());
    // Yields the squares in the order in which square_plays counts them, so one index serves both.
    // The values come from the record, so an indefinite square is listed as such and not as the
    // bonus it became in a play.
    const std::vector<LevelSquare> squares = level_bonus_squares(level);
    for (size_t i = 0; i < squares.size(); ++i) {
        std::fprintf(out, "%s %s %s", i == 0 ? "" : ",", square_name(squares[i]).c_str(),
                     percent(summary.square_plays[i], summary.plays).c_str());
    }
    std::fprintf(out, " |");
    // Kinds that were never set off are left out, so the comma depends on how many were listed,
    // not on the kind number.
    for (int kind = 0, listed = 0; kind < BONUS_KIND_COUNT; ++kind) {
        if (summary.kind_fires[kind] > 0) {
            // An average over all plays, won or not: 300 bonuses in 200 plays print 1.5.
            std::fprintf(out, "%s %s %.1f", listed++ == 0 ? "" : ",", BONUS_NAMES[kind],
                         static_cast<double>(summary.kind_fires[kind]) / summary.plays);
        }
    }
    // Each piece is one character, so the length of the string is the number of pieces. Without a
    // win this cell shows 0 and no pieces.
    std::fprintf(out, " | %zu: %s |\n", summary.shortest_win.size(), summary.shortest_win.c_str());
}

}  // namespace

// Returns 2 for a wrong number of arguments and 1 when an input or the report fails.
int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: levelreport <level.dat> <levels.txt> <report.md> [plays]\n");
        return 2;
    }
    const std::vector<LevelBytes> levels = read_levels(argv[1]);
    const std::vector<std::string> titles = read_titles(argv[2]);
    const int plays = argc == 5 ? std::stoi(argv[4]) : DEFAULT_PLAYS;
    if (levels.empty() || plays < 1) {
        std::fprintf(stderr, "levelreport: no levels in %s\n", argv[1]);
        return 1;
    }
    const LevelFiles files = open_level_files(argv[1]);
    if (!files.pictures) {
        std::fprintf(stderr, "levelreport: no prim.pic beside %s\n", argv[1]);
        return 1;
    }
    // Opening for writing empties an existing report, so this waits until the inputs have been
    // checked.
    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "levelreport: cannot write %s\n", argv[3]);
        return 1;
    }
    const PlayerPace pace;
    // The figures at the end fill the text in order: plays, first and last seed (1 to 200 by
    // default), keys a second, and the reaction time turned from ticks into seconds.
    std::fprintf(out,
                 "# How the levels play\n\n"
                 "Written by `cmake --build build --target level_report` (`tools/levelreport`) from the\n"
                 "level set in `assets/levels.txt`. Two simulated players play each level %d times, each\n"
                 "time with another piece sequence (seeds %d to %d of the game's generator), in the game\n"
                 "itself on the headless machine: its level start and play loop, the players watching the\n"
                 "wells and the next-piece box and typing their keys. A player presses %d keys a second,\n"
                 "each held for a tick, the first %.2f s after his piece entered. He steers each shape to\n"
                 "the place a board evaluation likes best with the next piece placed well too, and aims\n"
                 "each bomb at the square, or the bonus, that helps him most against his neighbour; he\n"
                 "never slides a piece under an overhang. A level with no outcome after a quarter of an\n"
                 "hour counts as undecided.\n\n"
                 "Pieces to win counts every piece the winner was given, bombs included. Bonus squares are\n"
                 "given as (column, row), row 0 the top, with the share of plays in which a bomb set off a\n"
                 "square of that kind in that column (rows come down, columns stay); \"set off per play\"\n"
                 "counts every bonus fired, the lottery's squares too. In the shortest win `*` is a bomb.\n"
                 "Step is the median against that of the level before; the level set aims at steps between\n"
                 "1.0 and 1.5, speed rising with them. Seconds to win count from the first piece to the\n"
                 "cleared well, on the game's clock.\n\n"
                 "| Level | Title | Speed | Pieces to win, median | 10th-90th percentile | Step "
                 "| Seconds to win, median | Topped out | Undecided | Bonus squares set off "
                 "| Bonuses set off per play | Shortest win |\n"
                 "|---|---|---|---|---|---|---|---|---|---|---|---|\n",
                 plays, FIRST_SEED, FIRST_SEED + plays - 1, pace.keys_per_second, pace.reaction_ticks / 18.2065);
    // Zero means there is nothing to compare with, as for the first level.
    int previous_median = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        // Every level is played from the same seeds.
        const LevelSummary summary = summarise_level(files, static_cast<int>(k), levels[k], FIRST_SEED, plays);
        // A level beyond the last title gets an empty one instead of a read past the list.
        write_row(out, static_cast<int>(k + 1), k < titles.size() ? titles[k] : "", levels[k], summary,
                  previous_median);
        // Becomes 0 when nobody won this level, so the next row leaves its step empty.
        previous_median = summary.win_percentile(50);
        // Progress goes to stderr, apart from the report.
        std::fprintf(stderr, "level %zu of %zu played\n", k + 1, levels.size());
    }
    // Buffered text may only reach the disk here, so a failed close counts as a failed report.
    return std::fclose(out) == 0 ? 0 : 1;
}
