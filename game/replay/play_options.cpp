/*
 * Packs the options that affect play into 32 bits and unpacks them again. The yes-or-no options
 * take the bit their row in GAME_INI_OPTIONS names, while the computer's side, strength and rated
 * flag share a fixed field from bit 8 up. Resetting goes through the same two conversions, so it
 * touches exactly what a recording keeps.
 */
#include "game/replay/play_options.h"

#include "game/options/game_ini_options.h"

namespace {

// Runs at compile time, so that the assertions below stop the build when a row's bit changes.
constexpr int recording_bit(bool Options::*field)
{
    for (const IniOption<Options>& option : GAME_INI_OPTIONS) {
        if (option.field == field) {
            return option.recording_bit;
        }
    }
    return NOT_RECORDED;
}
// Where the recordings made so far keep these options (tests/replays among them): moving one would
// replay them with other options.
static_assert(recording_bit(&Options::remember_keys) == 0);
static_assert(recording_bit(&Options::key_names) == 1);
static_assert(recording_bit(&Options::independent_repeat) == 2);
static_assert(recording_bit(&Options::pause_label) == 3);
static_assert(recording_bit(&Options::readable_colours) == 4);
static_assert(recording_bit(&Options::confirm_close) == 5);
static_assert(recording_bit(&Options::steady_goal_line) == 6);

constexpr int COMPUTER_SHIFT = 8;
constexpr uint32_t SIDE_BITS = 3;
constexpr int STRENGTH_SHIFT = COMPUTER_SHIFT + 2;
constexpr uint32_t STRENGTH_BITS = 7;
constexpr int RATED_SHIFT = COMPUTER_SHIFT + 5;

// The field is bits 8 to 13: (1 << 14) - (1 << 8) is 0x3F00.
static_assert((1u << (RATED_SHIFT + 1)) - (1u << COMPUTER_SHIFT) == RECORDED_COMPUTER_BITS);

uint32_t computer_bits(const Options& options)
{
    // Without a computer the whole field stays 0, even if a strength or the rated flag is set,
    // because play_options_valid refuses anything else.
    if (options.computer == ComputerSide::NONE) {
        return 0;
    }
    // Side 1 with strength 3, rated, gives 0x100 | 0xC00 | 0x2000 = 0x2D00.
    return static_cast<uint32_t>(options.computer) << COMPUTER_SHIFT |
           static_cast<uint32_t>(options.strength) << STRENGTH_SHIFT |
           uint32_t{options.rated_against_computer} << RATED_SHIFT;
}

constexpr uint32_t recorded_ini_bits()
{
    uint32_t bits = 0;
    for (const IniOption<Options>& option : GAME_INI_OPTIONS) {
        bits |= option.recording_bit == NOT_RECORDED ? 0 : 1u << option.recording_bit;
    }
    return bits;
}

}  // namespace

uint32_t play_options_of(const Options& options)
{
    uint32_t bits = 0;
    for (const IniOption<Options>& option : GAME_INI_OPTIONS) {
        if (option.recording_bit != NOT_RECORDED && options.*option.field) {
            bits |= 1u << option.recording_bit;
        }
    }
    return bits | computer_bits(options);
}

void apply_play_options(uint32_t bits, Options& options)
{
    for (const IniOption<Options>& option : GAME_INI_OPTIONS) {
        if (option.recording_bit != NOT_RECORDED) {
            options.*option.field = (bits >> option.recording_bit & 1) != 0;
        }
    }
    options.computer = static_cast<ComputerSide>(bits >> COMPUTER_SHIFT & SIDE_BITS);
    // Strength is recorded as 0 without a computer, so the default is put back here instead of
    // that 0.
    options.strength = options.computer == ComputerSide::NONE ? Options{}.strength
                                                              : static_cast<int>(bits >> STRENGTH_SHIFT & STRENGTH_BITS);
    options.rated_against_computer = (bits >> RATED_SHIFT & 1) != 0;
}

uint32_t known_play_options()
{
    return recorded_ini_bits() | RECORDED_COMPUTER_BITS;
}

bool play_options_valid(uint32_t bits)
{
    const bool computer = (bits >> COMPUTER_SHIFT & SIDE_BITS) != 0;
    const auto strength = static_cast<int>(bits >> STRENGTH_SHIFT & STRENGTH_BITS);
    const uint32_t rated = bits >> RATED_SHIFT & 1;
    // A bit outside the known mask fails, and so does a strength or rated flag left set where no
    // computer plays.
    return (bits & ~known_play_options()) == 0 &&
           (computer ? strength >= WEAKEST_STRENGTH && strength <= STRONGEST_STRENGTH : strength == 0 && rated == 0);
}

void reset_play_options(Options& options) { apply_play_options(play_options_of(Options{}), options); }
