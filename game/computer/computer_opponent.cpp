#include "game/computer/computer_opponent.h"

#include "game/computer/computer_keys.h"
#include "game/rules/game_state.h"
#include "platform/clock.h"
#include "platform/key_events.h"
#include "platform/machine.h"

PlayerKeys computer_keys(int player)
{
    return {computer_code(player, PlayerKey::LEFT), computer_code(player, PlayerKey::ROTATE),
            computer_code(player, PlayerKey::RIGHT), computer_code(player, PlayerKey::DOWN)};
}

ComputerOpponent::ComputerOpponent(const GameState& gs, const std::vector<Place>& places, uint32_t seed) : gs_(gs)
{
    for (const Place& place : places) {
        const Strength& strength = strength_of(place.strength);
        const PlayerKeys keys = computer_keys(place.player);
        seats_.push_back({place.player, SimulatedPlayer(place.player, keys, strength.pace, knobs_of(strength)),
                          Fumbles(strength, keys, seed + static_cast<uint32_t>(place.player))});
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

bool ComputerOpponent::look(Machine& machine, uint64_t now_ns)
{
    if (!machine.keyboard_line.installed() || machine.video.mode != VideoMode::GRAPHICS) {
        return false;
    }
    const uint32_t tick = ticks_from_ns(now_ns);
    bool typed = false;
    for (Seat& seat : seats_) {
        const std::vector<KeyPress> meant = seat.typist.keys_now(gs_, tick);
        const bool bomb = gs_.shape[seat.player] == BOMB_SHAPE;
        for (const KeyPress& key : seat.fumbles.pass(meant, seat.typist.pieces(), bomb)) {
            source_key(machine, static_cast<uint8_t>(key.usage), key.down);
            typed = true;
        }
    }
    return typed;
}
