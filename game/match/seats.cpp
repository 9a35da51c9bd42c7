/*
 * Keeps the current set of seat functions, which starts as the one for two people.
 */
#include "game/match/seats.h"

#include "game/comforts/key_comforts.h"
#include "game/match/key_definition.h"
#include "game/match/rated_match.h"

namespace {

void define_and_keep_keys(GameState& gs)
{
    define_keys(gs);
    keys_defined(gs);
}

constexpr Seats TWO_PEOPLE = {keys_at_start, define_and_keep_keys, choose_players, true};

Seats seats_in_force = TWO_PEOPLE;

}  // namespace

const Seats& two_people() { return TWO_PEOPLE; }
const Seats& seats() { return seats_in_force; }
// Copied, so the caller's object may go; references from seats() see the change.
void set_seats(const Seats& chosen) { seats_in_force = chosen; }
