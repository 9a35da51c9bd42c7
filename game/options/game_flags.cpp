#include "game/options/options.h"

namespace {

// Empty for now: the game as it always was takes no arguments.
constexpr std::span<const Flag<Options>> GAME_FLAGS{};

Options options_in_force;

}  // namespace

std::span<const Flag<Options>> game_flags() { return GAME_FLAGS; }

const Options& options() { return options_in_force; }
void set_options(const Options& chosen) { options_in_force = chosen; }
