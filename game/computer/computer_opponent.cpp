/*
 * Types the keys of the computer's wells. The constructor gives each well a seat with its typist,
 * habits and fumbles; each produce call then lets every seat look at the game, passes its keys
 * through the fumbles and pushes what is left into the input stream. All seats watch one game
 * state, held by reference, so it must outlive this object.
 */
#include "game/computer/computer_opponent.h"

#include <memory>
#include <random>

#include "game/computer/computer_keys.h"
#include "game/computer/person_habits.h"
#include "game/rules/game_state.h"
#include "platform/input/clock.h"
#include "platform/machine.h"

namespace {

constexpr uint32_t HABITS_STREAM = 0x48616269u;

}  // namespace

PlayerKeys computer_keys(int player)
{
    const auto usage = [player](PlayerKey key) { return source_key_usage(computer_code(player, key)); };
    return {usage(PlayerKey::LEFT), usage(PlayerKey::ROTATE), usage(PlayerKey::RIGHT), usage(PlayerKey::DOWN)};
}

ComputerOpponent::ComputerOpponent(const GameState& gs, const std::vector<Place>& places, uint32_t seed) : gs_(gs)
{
    for (const Place& place : places) {
        // The strength must lie between WEAKEST_STRENGTH and STRONGEST_STRENGTH, as strength_of
        // indexes its table directly.
        const Strength& strength = strength_of(place.strength);
        const PlayerKeys keys = computer_keys(place.player);
        // Keeps two wells of one strength from making the same draws: seed 100 gives 100 to player
        // 0 and 101 to player 1.
        const uint32_t well_seed = seed + static_cast<uint32_t>(place.player);
        // The habits draw from a source apart from the bombs', so that changing one rate leaves
        // the other slips where they were.
        std::seed_seq habits_seed{well_seed, HABITS_STREAM};
        std::mt19937 habits_random(habits_seed);
        auto habits = std::make_shared<PersonHabits>(strength, habits_random());
        seats_.push_back({place.player, SimulatedPlayer(place.player, keys, strength.pace, knobs_of(strength), habits),
                          Fumbles(strength, keys, well_seed), 0, 0});
    }
}

namespace {

std::vector<ComputerOpponent::Place> places_of(const Options& chosen)
{
    std::vector<ComputerOpponent::Place> places;
    for (int player = 0; player < 2; ++player) {
        if (computer_plays(chosen, player)) {
            places.push_back({player, chosen.strength});
        }
    }
    return places;
}

}  // namespace

ComputerOpponent::ComputerOpponent(const GameState& gs, const Options& chosen, uint32_t seed)
    : ComputerOpponent(gs, places_of(chosen), seed)
{
}

void ComputerOpponent::produce(InputStream& stream)
{
    const Machine& m = machine();
    if (!m.keyboard_line.installed() || m.video.mode != VideoMode::GRAPHICS) {
        return;
    }
    const uint32_t tick = ticks_from_ns(stream.now_ns());
    for (Seat& seat : seats_) {
        // The look comes first: pieces() below must already count the piece these keys were typed
        // for.
        const std::vector<KeyPress> meant = seat.typist.keys_now(gs_, tick);
        const bool bomb = gs_.shape[seat.player] == BOMB_SHAPE;
        for (const KeyPress& key : seat.fumbles.pass(meant, seat.typist.pieces(), bomb)) {
            // Counted after the fumbles, so a lost press does not show in presses; releases are
            // pushed but not counted.
            if (key.down) {
                ++seat.presses;
                seat.last_press_tick = tick;
            }
            stream.push({stream.now_ns(), key.down ? InputKind::KEY_DOWN : InputKind::KEY_UP, key.usage, 0});
        }
    }
}
