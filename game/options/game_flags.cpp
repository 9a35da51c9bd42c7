#include "game/options/options.h"

namespace {

constexpr Flag<Options> GAME_FLAGS[] = {
    {"--here", "", "play in the current directory, as from the build tree, not in the player's data directory",
     [](Options& options, std::string_view) {
         options.here = true;
         return true;
     }},
};

Options options_in_force;

}  // namespace

std::span<const Flag<Options>> game_flags() { return GAME_FLAGS; }

const Options& options() { return options_in_force; }
void set_options(const Options& chosen) { options_in_force = chosen; }
