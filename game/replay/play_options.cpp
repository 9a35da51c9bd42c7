#include "game/replay/play_options.h"

#include <array>

namespace {

// In the order of their bits; never reordered, only added to.
constexpr std::array<bool Options::*, 7> PLAY_OPTIONS = {
    &Options::remember_keys,    &Options::key_names,       &Options::independent_repeat, &Options::pause_label,
    &Options::readable_colours, &Options::confirm_close,   &Options::steady_goal_line,
};

}  // namespace

uint32_t play_options_of(const Options& options)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < PLAY_OPTIONS.size(); ++i) {
        bits |= options.*PLAY_OPTIONS[i] ? 1u << i : 0;
    }
    return bits;
}

void apply_play_options(uint32_t bits, Options& options)
{
    for (size_t i = 0; i < PLAY_OPTIONS.size(); ++i) {
        options.*PLAY_OPTIONS[i] = (bits >> i & 1) != 0;
    }
}

uint32_t known_play_options() { return (1u << PLAY_OPTIONS.size()) - 1; }
