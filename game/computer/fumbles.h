#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "game/computer/strengths.h"
#include "game/simulated_player/simulated_player.h"

// The computer forgetting its bombs: for each bomb it decides by a random source of its own (never
// the game's numbers, which draw the pieces) whether to let it fall where it enters, its steps
// sideways never pressed. A key it loses is never pressed, so its release is not sent either.
class Fumbles {
public:
    Fumbles(const Strength& strength, PlayerKeys keys, uint32_t seed)
        : waste_percent_(strength.bomb_waste_percent), keys_(keys), random_(seed)
    {
    }

    // pieces: the player's count of pieces after the look that typed the keys; bomb: his piece is a bomb.
    std::vector<KeyPress> pass(const std::vector<KeyPress>& keys, int pieces, bool bomb);

    int wasted() const { return wasted_; }

private:
    bool chance(int percent);
    bool loses(const KeyPress& key);

    int waste_percent_;
    PlayerKeys keys_;
    std::mt19937 random_;
    int pieces_ = 0;
    bool wasting_ = false;    // this bomb loses every step
    uint16_t lost_ = 0;       // the key whose press was lost, until its release
    int wasted_ = 0;
};
