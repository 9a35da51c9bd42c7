/*
 * Turns the state of the game into key events for the wells the computer plays. Construction makes
 * one seat per well, and each call of produce lets every seat look at the game, passes the keys
 * its typist means through its fumbles and pushes what comes out into the stream. Seats carry
 * their state from call to call, and the game state is held by reference, so it must outlive this
 * object.
 */
#include "game/computer/computer_opponent.h"


#include "game/computer/computer_keys.h"
#include "game/rules/game_state.h"
#include "platform/clock.h"
#include "platform/machine.h"

PlayerKeys computer_keys(int player)
{
    // The key table holds codes while the input stream carries usages, so each code is translated
    // here.
    const auto usage = [player](PlayerKey key) { return source_key_usage(computer_code(player, key)); };
    return {usage(PlayerKey::LEFT), usage(PlayerKey::ROTATE), usage(PlayerKey::RIGHT), usage(PlayerKey::DOWN)};
}

ComputerOpponent::ComputerOpponent(const GameState& gs, const std::vector<Place>& places, uint32_t seed) : gs_(gs)
{
    for (const Place& place : places) {
        const Strength& strength = strength_of(place.strength);
        const PlayerKeys keys = computer_keys(place.player);
        // Adding the player number gives two wells different slips from one seed: 7 becomes 7 for
        // the left well and 8 for the right.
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

std::vector<KeyPress> ComputerOpponent::look_and_type(Seat& seat, uint32_t tick)
{
    // The planner tries a bomb's bonus out on a copy of the game by the game's own rules, and those
    // draw as they go: what they drew is taken back, so that the screen shows the game alone. A
    // plan comes only with a change of the well (its piece in it), so only then is the screen kept.
    const int player = seat.player;
    // The four bytes after the cells hold the shape, the bomb count in two halves and the fall
    // speed.
    std::array<uint8_t, WELL_COLUMNS * WELL_ROWS + 4> sight{};
    const auto first = gs_.wells.cells.begin() + WellGrid::index(player, 0, 0);
    std::copy(first, first + WELL_COLUMNS * WELL_ROWS, sight.begin());
    const int16_t bombs = gs_.bombs[player];
    sight[WELL_COLUMNS * WELL_ROWS] = gs_.shape[player];
    sight[WELL_COLUMNS * WELL_ROWS + 1] = static_cast<uint8_t>(bombs);
    sight[WELL_COLUMNS * WELL_ROWS + 2] = static_cast<uint8_t>(bombs >> 8);
    sight[WELL_COLUMNS * WELL_ROWS + 3] = static_cast<uint8_t>(gs_.fall_ticks[player]);
    const bool may_plan = gs_.shape[player] == BOMB_SHAPE && sight != seat.seen;
    // Stored on every look, even without a bomb, so that the next comparison is with the latest
    // look and not with the last plan.
    seat.seen = sight;
    if (!may_plan) {
        return seat.typist.keys_now(gs_, tick);
    }
    Video& video = machine().video;
    // A copy of the whole video state, too large to make on every poll for nothing.
    const Video shown = video;
    std::vector<KeyPress> keys = seat.typist.keys_now(gs_, tick);
    // The write counter tells whether planning drew anything; if it did not, the copy back is
    // spared.
    if (video.planar.writes() != shown.planar.writes()) {
        video = shown;
    }
    return keys;
}

void ComputerOpponent::produce(InputStream& stream)
{
    const Machine& m = machine();
    if (!m.keyboard_line.installed() || m.video.mode != VideoMode::GRAPHICS) {
        return;
    }
    const uint32_t tick = ticks_from_ns(stream.now_ns());
    for (Seat& seat : seats_) {
        const std::vector<KeyPress> meant = look_and_type(seat, tick);
        const bool bomb = gs_.shape[seat.player] == BOMB_SHAPE;
        // Fumbles are asked even when the typist means no key. Events of one call share the same
        // time, so their order in the stream is the order of pushing.
        for (const KeyPress& key : seat.fumbles.pass(meant, seat.typist.pieces(), bomb)) {
            stream.push({stream.now_ns(), key.down ? InputKind::KEY_DOWN : InputKind::KEY_UP, key.usage, 0});
        }
    }
}
