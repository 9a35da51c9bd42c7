#pragma once
#include "game/match/seats.h"
#include "game/options/options.h"

// The sitting with the computer at one well or both. The person defines his own four keys, the
// leave and the pause key, and the computer's rows get its codes; with the computer at both wells
// nothing is asked at all. A match against the computer is rated only when the person asked for
// it (--rated): the computer is then the rating list's "Computer N", N its strength. The computer
// playing itself is never rated.
Seats computer_seats(const Options& chosen);

// The options in force and the sitting they make: two people, unless the computer takes one well
// or both.
void sit_at_wells(const Options& chosen);

// The rating list's name for the computer of this strength: "Computer 3".
void computer_name(int strength, char (&name)[14]);
