// levelpack levels.txt level.dat
// Each level in the text is a line "level <title>", a line "speed <1..9>" and the 24 rows of the
// well from the top down, ten symbols each. Lines starting with '#' and blank lines are skipped.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/level_record.h"

namespace {

struct Symbol {
    char symbol;
    uint8_t value;
};
// Colours are their palette index in hexadecimal, bonus squares a lower-case letter.
constexpr std::array<Symbol, 25> LEGEND = {{
    {'.', 0},
    {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}, {'7', 7}, {'8', 8},
    {'9', 9}, {'A', 10}, {'B', 11}, {'C', 12}, {'D', 13}, {'E', 14}, {'F', 15},
    {'c', BONUS_CUT_ROW}, {'a', BONUS_ACCELERATOR}, {'t', BONUS_THREE_BOMBS}, {'h', BONUS_HORNS},
    {'l', BONUS_LOTTERY}, {'s', BONUS_TO_START}, {'b', BONUS_BARTER}, {'x', BONUS_XEROX},
    {'?', BONUS_INDEFINITE},
}};

int cell_value(char symbol)
{
    for (const Symbol& entry : LEGEND) {
        if (entry.symbol == symbol) {
            return entry.value;
        }
    }
    return -1;
}

struct Reader {
    std::ifstream in;
    std::string path;
    int line_number = 0;

    // The next line that is neither blank nor a comment; false at the end of the file.
    bool next(std::string& line)
    {
        while (std::getline(in, line)) {
            ++line_number;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
                line.pop_back();
            }
            if (!line.empty() && line[0] != '#') {
                return true;
            }
        }
        return false;
    }
    bool fail(const std::string& message) const
    {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line_number, message.c_str());
        return false;
    }
};

bool read_level(Reader& reader, std::vector<uint8_t>& file)
{
    std::string line;
    if (!reader.next(line) || line.rfind("speed ", 0) != 0) {
        return reader.fail("a level needs a line \"speed <1..9>\" after its title");
    }
    const std::string speed_text = line.substr(6);
    if (speed_text.size() != 1 || speed_text[0] < '1' || speed_text[0] > '9') {
        return reader.fail("the speed must be one digit 1..9");
    }
    std::array<uint8_t, LEVEL_RECORD_SIZE> record{};
    for (int well_row = 0; well_row < LEVEL_ROWS; ++well_row) {
        if (!reader.next(line) || line.size() != LEVEL_COLUMNS) {
            return reader.fail("expected a well row of exactly 10 symbols");
        }
        for (int column = 0; column < LEVEL_COLUMNS; ++column) {
            const int value = cell_value(line[column]);
            if (value < 0) {
                return reader.fail(std::string("unknown symbol '") + line[column] + "'");
            }
            record[level_cell_index(well_row_of_record_row(well_row), column)] = static_cast<uint8_t>(value);
        }
    }
    // Users see the speed; the record keeps the ticks between two fall steps.
    record[LEVEL_FALL_TICKS_OFFSET] = static_cast<uint8_t>(10 - (speed_text[0] - '0'));
    file.insert(file.end(), record.begin(), record.end());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelpack levels.txt level.dat\n");
        return 2;
    }
    Reader reader{std::ifstream(argv[1]), argv[1]};
    if (!reader.in) {
        std::fprintf(stderr, "levelpack: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> file;
    std::string line;
    while (reader.next(line)) {
        if (line.rfind("level", 0) != 0) {
            reader.fail("expected \"level <title>\"");
            return 1;
        }
        if (!read_level(reader, file)) {
            return 1;
        }
    }
    const size_t levels = file.size() / LEVEL_RECORD_SIZE;
    if (levels == 0 || levels > MAX_LEVELS) {
        std::fprintf(stderr, "levelpack: %s holds %zu levels, a set holds 1..%d\n", argv[1], levels, MAX_LEVELS);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "levelpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
