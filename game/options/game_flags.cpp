#include <array>
#include <string_view>

#include "game/options/options.h"

namespace {

struct SideName {
    std::string_view name;
    ComputerSide side;
};
constexpr std::array<SideName, 3> SIDE_NAMES = {{
    {"left", ComputerSide::LEFT},
    {"right", ComputerSide::RIGHT},
    {"both", ComputerSide::BOTH},
}};

bool set_computer(Options& options, std::string_view value)
{
    for (const SideName& side : SIDE_NAMES) {
        if (side.name == value) {
            options.computer = side.side;
            return true;
        }
    }
    return false;
}

bool set_strength(Options& options, std::string_view value)
{
    if (value.size() != 1 || value[0] < '0' + WEAKEST_STRENGTH || value[0] > '0' + STRONGEST_STRENGTH) {
        return false;
    }
    options.strength = value[0] - '0';
    return true;
}

bool set_rated(Options& options, std::string_view)
{
    options.rated_against_computer = true;
    return true;
}

constexpr std::array<Flag<Options>, 3> GAME_FLAGS = {{
    {"--computer", "left|right|both", "the computer plays that well, or both", set_computer},
    {"--strength", "1..5", "how well the computer plays: 1 a beginner, 5 its best (3 unless given)", set_strength},
    {"--rated", "", "a match against the computer goes into the rating list as \"Computer N\"", set_rated},
}};

Options options_in_force;

}  // namespace

std::span<const Flag<Options>> game_flags() { return GAME_FLAGS; }

const Options& options() { return options_in_force; }
void set_options(const Options& chosen) { options_in_force = chosen; }
