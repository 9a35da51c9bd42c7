#pragma once
#include <cstdint>
#include <vector>

#include "game/computer/fumbles.h"
#include "game/options/options.h"
#include "game/simulated_player/simulated_player.h"
#include "platform/input/input_stream.h"

struct GameState;

// The computer at one well or both: the simulated player of each of its wells watches the game as
// it is on the screen and types that well's keys, with its strength's habits and slips, into
// the machine's input stream, with the computer's own keys (platform/keyboard/key_sources.h). It
// looks only while a match is on the screen and the game's keyboard routine takes keys: never at a
// menu or at the key definition, where its keys would be taken for a person's.
class ComputerOpponent : public InputSource {
public:
    // A well the computer plays, and how well.
    struct Place {
        int player;
        int strength;
    };
    // seed: the computer's own random source for its timing and its slips.
    ComputerOpponent(const GameState& gs, const std::vector<Place>& places, uint32_t seed);
    // At the wells the options name, at their strength.
    ComputerOpponent(const GameState& gs, const Options& chosen, uint32_t seed);

    void produce(InputStream& stream) override;

    struct Seat {
        int player;
        SimulatedPlayer typist;
        Fumbles fumbles;
        // The keys it pressed so far, and the tick of the last.
        int presses = 0;
        uint32_t last_press_tick = 0;
    };
    const std::vector<Seat>& seats() const { return seats_; }

private:
    const GameState& gs_;
    std::vector<Seat> seats_;
};

// The keys the computer gives the simulated player of a well.
PlayerKeys computer_keys(int player);
