#pragma once

struct GameState;

// Who sits at the wells. The game was made for two people at one keyboard, and that is the
// default; another sitting (the computer at one well or at both) brings its own way to find the
// keys at start, to define them and to choose the players of a rated match, and says whether a
// match may be rated at all (SIGHT on makes any match unrated).
struct Seats {
    void (*keys_at_start)(GameState& gs);
    void (*define_keys)(GameState& gs);
    bool (*choose_players)(GameState& gs);
    bool rated;
};

// Two people: the key definition and the player choice of the rules, the keys remembered where
// pairfall.ini asks for it, rated unless SIGHT is on.
const Seats& two_people();
// The sitting in force: main sets it once before the menu; the tests set what a case needs.
const Seats& seats();
void set_seats(const Seats& chosen);
