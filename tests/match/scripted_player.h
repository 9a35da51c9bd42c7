#pragma once
#include <array>
#include <cstdint>
#include <deque>

#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"

// A plain player for both wells, for whole matches on the headless machine: he watches each new piece
// as it enters, chooses the column where it lands lowest without turning it, and presses the keys
// that take it there and drop it, one key a tick at the most. Bombs are dropped where they enter.
class ScriptedPlayer {
public:
    // The two players' left, right and down keys by their USB usage ids.
    struct Keys {
        uint16_t left, right, down;
    };
    ScriptedPlayer(const GameState& gs, std::array<Keys, 2> keys) : gs_(gs), keys_(keys) {}

    // Call from the backend's observer.
    void watch(HeadlessBackend& backend);
    uint32_t keys_pressed() const { return keys_pressed_; }

private:
    void plan(int player);

    const GameState& gs_;
    std::array<Keys, 2> keys_;
    std::array<std::deque<uint16_t>, 2> pending_;
    std::array<uint32_t, 2> next_key_tick_{};
    uint32_t keys_pressed_ = 0;
};
