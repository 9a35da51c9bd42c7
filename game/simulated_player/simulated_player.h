#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/simulated_player/habits.h"
#include "game/simulated_player/planner.h"
#include "game/simulated_player/player_pace.h"
#include "game/rules/game_state.h"

// A player's four keys by their USB HID usage ids.
struct PlayerKeys {
    uint16_t left, rotate, right, down;
};

// A key going down (make) or up (break), to be typed now.
struct KeyPress {
    uint16_t usage;
    bool down;
};

// One player of one well who watches the game as a person watches the screen (both wells, his
// piece, the next piece in the box, the bomb reserves, the speeds) and types on the keyboard: the
// planner chooses the keys for each piece, and he presses them at his pace, each held for one
// tick; or, given habits, when and as his habits say, no two keys closer than a held key repeats.
// He plans by his pace either way. Whatever drives the machine asks him at every look at the screen
// which keys go down or up now, and types them on the keyboard line; he sees nothing but the game
// state it shows him.
class SimulatedPlayer {
public:
    SimulatedPlayer(int player, PlayerKeys keys, PlayerPace pace = {}, PlannerKnobs knobs = {},
                    std::shared_ptr<Habits> habits = nullptr)
        : player_(player), keys_(keys), pace_(pace), piece_pace_(pace), knobs_(knobs), habits_(std::move(habits))
    {
    }

    std::vector<KeyPress> keys_now(const GameState& gs, uint32_t tick);

    // The pieces he was given so far, the one in play included, and their shapes in order:
    // I O T J L Z S, '*' a bomb.
    int player() const { return player_; }
    int pieces() const { return static_cast<int>(shapes_.size()); }
    const std::string& shapes() const { return shapes_; }
    uint32_t keys_pressed() const { return keys_pressed_; }

private:
    // What the screen showed at the last look.
    struct Sight {
        std::array<uint8_t, WELL_COLUMNS * WELL_ROWS> cells{};   // his well, his piece included
        uint8_t shape = 0;
        int16_t column = -1, row = -1;
        uint8_t rotation = 0;
        int16_t bombs = 0;
        int8_t fall_ticks = 0;
        bool at_entry = false;
    };
    Sight look(const GameState& gs) const;
    bool unchanged(const GameState& gs) const;
    // A new piece at its place of entry, or the well changed under the piece in play.
    void take_in(const GameState& gs, const Sight& now, uint32_t tick);
    uint16_t usage_of(PlanKey key) const;
    // The key due now, NONE for none: the plan's, or the habits' step too far and back.
    PlanKey key_due(const GameState& gs);
    bool key_may_go_down(uint32_t tick) const;
    void pressed(uint32_t tick);

    int player_;
    PlayerKeys keys_;
    PlayerPace pace_;
    PlayerPace piece_pace_;   // what his habits make of his pace for the piece in play
    PlannerKnobs knobs_;
    std::shared_ptr<Habits> habits_;

    bool seen_ = false;
    Sight last_;
    ModelWell last_well_{};
    uint32_t last_tick_ = 0;
    uint32_t row_tick_ = 0;   // when the piece entered or last came down a row
    int budget_ = 0;
    Plan plan_;
    int keys_done_ = 0;
    bool ending_key_ = false;   // the last key pressed drops the piece or strikes with the bomb
    uint16_t held_ = 0;         // the key down since held_tick_, 0 for none
    uint32_t held_tick_ = 0;
    int hold_ticks_ = 1;
    // With habits: when the next key is due, in ticks, and when the last went down.
    double due_tick_ = 0;
    uint32_t last_down_tick_ = 0;
    bool overshoot_decided_ = false;
    int overshoot_keys_ = 0;    // of the step too far and the step back, those still to press
    std::string shapes_;
    uint32_t keys_pressed_ = 0;
};
