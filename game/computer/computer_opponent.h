#pragma once
#include <cstdint>
#include <vector>

#include "game/computer/fumbles.h"
#include "game/options/options.h"
#include "game/player/simulated_player.h"
#include "platform/key_sources.h"

struct GameState;

// The computer at one well or both: the simulated player of each of its wells watches the game as
// it is on the screen and types that well's keys, at its strength's pace and with its slips, on
// the keyboard line with the computer's own codes. It looks only while a match is on the screen
// and the game's keyboard routine takes keys: never at a menu or at the key definition, where its
// keys would be taken for a person's.
class ComputerOpponent : public KeySource {
public:
    // A well the computer plays, and how well.
    struct Place {
        int player;
        int strength;
    };
    // seed: the computer's own random source for its slips.
    ComputerOpponent(const GameState& gs, const std::vector<Place>& places, uint32_t seed);
    // At the wells the options name, at their strength.
    ComputerOpponent(const GameState& gs, const Options& chosen, uint32_t seed);

    bool look(Machine& machine, uint64_t now_ns) override;

    struct Seat {
        int player;
        SimulatedPlayer typist;
        Fumbles fumbles;
    };
    const std::vector<Seat>& seats() const { return seats_; }

private:
    const GameState& gs_;
    std::vector<Seat> seats_;
};

// The keys the computer gives the simulated player of a well: its own make codes, which stand
// where a person's keys would give USB usage ids.
PlayerKeys computer_keys(int player);
