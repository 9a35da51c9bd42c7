/*
 * Packs the options that affect a replay into one 32-bit number and unpacks them again. The
 * yes-or-no options take the low bits in table order, and the computer's side, strength and rated
 * flag sit above them from bit 8. Packing, unpacking, the known mask and the validity check share
 * the same shifts, so a changed layout changes them all.
 */
#include "game/replay/play_options.h"

#include <array>

namespace {

// In the order of their bits; never reordered, only added to.
constexpr std::array<bool Options::*, 7> PLAY_OPTIONS = {
    &Options::remember_keys,    &Options::key_names,       &Options::independent_repeat, &Options::pause_label,
    &Options::readable_colours, &Options::confirm_close,   &Options::steady_goal_line,
};

// The option table has room for eight entries below this bit; a ninth would overlap the computer's
// side.
constexpr int COMPUTER_SHIFT = 8;
constexpr uint32_t SIDE_BITS = 3;
constexpr int STRENGTH_SHIFT = COMPUTER_SHIFT + 2;
constexpr uint32_t STRENGTH_BITS = 7;
constexpr int RATED_SHIFT = COMPUTER_SHIFT + 5;

// Side 2, strength 5 and rated give 512 + 5120 + 8192 = 13824. Without a computer the strength and
// the rated flag are left out, as play_options_valid demands.
uint32_t computer_bits(const Options& options)
{
    if (options.computer == ComputerSide::NONE) {
        return 0;
    }
    return static_cast<uint32_t>(options.computer) << COMPUTER_SHIFT |
           static_cast<uint32_t>(options.strength) << STRENGTH_SHIFT |
           uint32_t{options.rated_against_computer} << RATED_SHIFT;
}

}  // namespace

uint32_t play_options_of(const Options& options)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < PLAY_OPTIONS.size(); ++i) {
        bits |= options.*PLAY_OPTIONS[i] ? 1u << i : 0;
    }
    return bits | computer_bits(options);
}

// Takes the bits as they are; checking their ranges is the work of play_options_valid.
void apply_play_options(uint32_t bits, Options& options)
{
    for (size_t i = 0; i < PLAY_OPTIONS.size(); ++i) {
        options.*PLAY_OPTIONS[i] = (bits >> i & 1) != 0;
    }
    options.computer = static_cast<ComputerSide>(bits >> COMPUTER_SHIFT & SIDE_BITS);
    // Without a computer the stored strength is 0, so the default strength is put back instead.
    options.strength = options.computer == ComputerSide::NONE ? Options{}.strength
                                                              : static_cast<int>(bits >> STRENGTH_SHIFT & STRENGTH_BITS);
    options.rated_against_computer = (bits >> RATED_SHIFT & 1) != 0;
}

uint32_t known_play_options()
{
    // Seven options give 127, bits 0 to 6. The computer's part is 16384 - 256 = 16128, bits 8 to
    // 13, which leaves bit 7 unknown.
    const uint32_t ini = (1u << PLAY_OPTIONS.size()) - 1;
    const uint32_t computer = (1u << (RATED_SHIFT + 1)) - (1u << COMPUTER_SHIFT);
    return ini | computer;
}

bool play_options_valid(uint32_t bits)
{
    const bool computer = (bits >> COMPUTER_SHIFT & SIDE_BITS) != 0;
    const auto strength = static_cast<int>(bits >> STRENGTH_SHIFT & STRENGTH_BITS);
    const uint32_t rated = bits >> RATED_SHIFT & 1;
    return (bits & ~known_play_options()) == 0 &&
           (computer ? strength >= WEAKEST_STRENGTH && strength <= STRONGEST_STRENGTH : strength == 0 && rated == 0);
}
