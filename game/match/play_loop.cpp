#include "game/match/play_loop.h"

#include <array>

#include "common/system_services.h"
#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/match_state.h"
#include "game/comforts/play_comforts.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "game/rules/landing.h"
#include "game/rules/pieces.h"

namespace {

// Entries of the key table.
constexpr int KEY_LEAVE = 0;
constexpr int KEY_PAUSE = 9;
constexpr int PAUSE_GUARD_TICKS = 15;
constexpr uint8_t PAUSE_DIMMED_REGISTER = 1;

// Compared as the signed 32-bit numbers the deadlines are.
int32_t now() { return static_cast<int32_t>(tick_count()); }

// Keys move forward one slot at a time. The keyboard routine runs only inside platform calls, so
// no key can arrive between reading a slot and emptying it.
void shift_key_slots(GameState& gs)
{
    if (gs.key_slot_3 != 0 && gs.key_slot_2 == 0) {
        gs.key_slot_2 = gs.key_slot_3;
        gs.key_slot_3 = 0;
    }
    if (gs.key_slot_2 != 0 && gs.key_slot_1 == 0) {
        gs.key_slot_1 = gs.key_slot_2;
        gs.key_slot_2 = 0;
    }
}

// Waits the pause's guard time and throws away what was typed meanwhile, the pause key's own
// auto-repeat included.
void pause_guard(GameState& gs)
{
    wait_ticks(PAUSE_GUARD_TICKS);
    empty_key_slots(gs);
}

// Colour 1 goes black while the game stands; the fall deadlines run on, so after a long pause both
// pieces fall at once.
void pause_game(GameState& gs)
{
    set_palette_register(PAUSE_DIMMED_REGISTER, 0);
    pause_shown(gs);
    pause_guard(gs);
    while (gs.key_slot_1 != gs.keys[KEY_PAUSE]) {
        poll_machine();
        answer_close(gs);
        if (gs.key_slot_1 != 0 && gs.key_slot_1 != gs.keys[KEY_PAUSE]) {
            empty_key_slots(gs);
        }
    }
    pause_hidden();
    set_palette_register(PAUSE_DIMMED_REGISTER, 1);
    pause_guard(gs);
}

using PieceMove = MoveResult (*)(GameState&, int, int, int, uint8_t, uint8_t);

MoveResult move_piece(GameState& gs, int player, PieceMove move)
{
    return move(gs, player, gs.piece_column[player], gs.piece_row[player], gs.shape[player], gs.rotation[player]);
}

void rotate(GameState& gs, MatchState&, int player)
{
    if (move_piece(gs, player, rotate_piece) == MoveResult::MOVE_DONE) {
        apply_rotation(gs, player);
    }
}

// A bomb that runs into something sideways goes off there and is settled at once; at the wall it
// simply stays.
void shift(GameState& gs, MatchState& ms, int player, PieceMove move, int step)
{
    const MoveResult result = move_piece(gs, player, move);
    if (result == MoveResult::MOVE_DONE) {
        gs.piece_column[player] = static_cast<int16_t>(gs.piece_column[player] + step);
    } else if (gs.shape[player] == BOMB_SHAPE && result == MoveResult::MOVE_BLOCKED) {
        ms.landing_player = static_cast<int8_t>(player);
    }
}

void shift_left(GameState& gs, MatchState& ms, int player) { shift(gs, ms, player, shift_piece_left, -1); }
void shift_right(GameState& gs, MatchState& ms, int player) { shift(gs, ms, player, shift_piece_right, +1); }

void drop(GameState& gs, MatchState& ms, int player)
{
    while (move_piece(gs, player, fall_piece) == MoveResult::MOVE_DONE) {
        ++gs.piece_row[player];
    }
    ms.landing_player = static_cast<int8_t>(player);
}

struct KeyAction {
    int key;   // entry of the key table
    int player;
    void (*act)(GameState&, MatchState&, int player);
};
// In the order the keys are tested, after leave play and pause.
constexpr std::array<KeyAction, 8> KEY_ACTIONS = {{
    {2, 0, rotate},
    {6, 1, rotate},
    {1, 0, shift_left},
    {3, 0, shift_right},
    {5, 1, shift_left},
    {7, 1, shift_right},
    {4, 0, drop},
    {8, 1, drop},
}};

void act_on_key(GameState& gs, MatchState& ms)
{
    const uint8_t key = gs.key_slot_1;
    if (key == gs.keys[KEY_LEAVE]) {
        leave_program();
    }
    if (key == gs.keys[KEY_PAUSE]) {
        pause_game(gs);
        return;
    }
    gs.key_slot_1 = 0;
    for (const KeyAction& action : KEY_ACTIONS) {
        if (key == gs.keys[action.key]) {
            action.act(gs, ms, action.player);
            return;
        }
    }
}

// Level ends noticed between the steps of a pass; true when the level is over.
bool well_cleared(const GameState& gs, MatchState& ms)
{
    for (int player = 0; player < 2; ++player) {
        if (is_well_cleared(gs, player)) {
            ms.level_outcome = static_cast<uint8_t>(OUTCOME_LEFT_CLEARED + player);
            return true;
        }
    }
    return false;
}

// A new piece that found no room was never placed: its pivot and rotation are still those of the
// piece before, so nothing may move, drop or erase it. Its player is out at once.
bool piece_refused(const GameState& gs, MatchState& ms)
{
    if (gs.topped_out_player == NO_PLAYER) {
        return false;
    }
    ms.level_outcome = static_cast<uint8_t>(gs.topped_out_player);
    return true;
}

// A bonus may have asked for a well to go back to the level's start. A refused piece must not be
// erased by the refill, and the refill's own new piece may be refused.
bool refill_and_check(GameState& gs, MatchState& ms)
{
    if (piece_refused(gs, ms)) {
        return true;
    }
    if (gs.reset_well_player != NO_PLAYER) {
        reset_well_to_level(gs, gs.reset_well_player);
    }
    return piece_refused(gs, ms);
}

bool landed(GameState& gs, MatchState& ms, int player, LandingPath path)
{
    switch (land_piece(gs, player, path)) {
    case LandingOutcome::LAND_CLEARED:
        ms.level_outcome = static_cast<uint8_t>(OUTCOME_LEFT_CLEARED + player);
        return true;
    case LandingOutcome::LAND_TOPPED_OUT:
        ms.level_outcome = static_cast<uint8_t>(OUTCOME_LEFT_TOPPED_OUT + player);
        return true;
    case LandingOutcome::LAND_CONTINUE:
        break;
    }
    return piece_refused(gs, ms);
}

// One timed step of a player whose deadline has passed; true when the level is over.
bool fall_step(GameState& gs, MatchState& ms, int player)
{
    const MoveResult result = move_piece(gs, player, fall_piece);
    // Read after the move, as a bomb may just have fired an accelerator.
    ms.fall_deadline[player] = now() + gs.fall_ticks[player];
    if (result == MoveResult::MOVE_DONE) {
        ++gs.piece_row[player];
        return false;
    }
    return landed(gs, ms, player, LandingPath::LANDING_GRAVITY);
}

bool deadline_passed(const MatchState& ms) { return now() > ms.fall_deadline[0] || now() > ms.fall_deadline[1]; }

// Returns true when the level is over.
bool play_pass(GameState& gs, MatchState& ms)
{
    if (well_cleared(gs, ms) || refill_and_check(gs, ms)) {
        return true;
    }
    ms.landing_player = NO_PLAYER;
    // Moving pieces paint over them.
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
    if (ms.sight_on) {
        draw_sight(gs);
    }
    do {
        answer_close(gs);
        shift_key_slots(gs);
        if (gs.key_slot_1 != 0) {
            act_on_key(gs, ms);
        }
    } while (!deadline_passed(ms) && ms.landing_player == NO_PLAYER);
    if (well_cleared(gs, ms) || refill_and_check(gs, ms)) {
        return true;
    }
    if (ms.landing_player == NO_PLAYER) {
        for (int player = 0; player < 2; ++player) {
            if (now() > ms.fall_deadline[player] && fall_step(gs, ms, player)) {
                return true;
            }
        }
        return false;
    }
    const int player = ms.landing_player;
    if (landed(gs, ms, player, LandingPath::LANDING_FORCED)) {
        return true;
    }
    // The new piece waits a full step before it falls.
    ms.fall_deadline[player] = now() + gs.fall_ticks[player];
    return false;
}

}  // namespace

void play_level(GameState& gs, MatchState& ms)
{
    while (!play_pass(gs, ms)) {
    }
}
