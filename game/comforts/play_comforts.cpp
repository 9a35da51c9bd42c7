/*
 * Puts the optional extras on the play screen: a pause label, goal lines redrawn in full, and a
 * question before a closed window ends the program. The closing works through the machine's
 * window_close: ask_before_close marks the stretch in which a question is due, and answer_close
 * takes up a pending request and waits for the answer.
 */
#include "game/comforts/play_comforts.h"

#include <memory>

#include "common/system_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/comforts/screen_label.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "platform/machine.h"

namespace {

// Set-1 make codes of the answers.
constexpr uint8_t YES_KEY = 0x15;   // Y
constexpr uint8_t NO_KEY = 0x31;    // N

std::unique_ptr<ScreenLabel> pause_label;

void draw_goal_lines(GameState& gs)
{
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
}

}  // namespace

void pause_shown(const GameState& gs)
{
    if (options().pause_label) {
        pause_label = std::make_unique<ScreenLabel>(gs, "PAUSE");
    }
}

void pause_hidden() { pause_label.reset(); }

void level_shown(GameState& gs)
{
    if (options().steady_goal_line) {
        draw_goal_lines(gs);
    }
}

void square_counted(GameState& gs)
{
    if (options().steady_goal_line) {
        draw_goal_lines(gs);
    }
}

void ask_before_close(bool asks)
{
    // Set before the option is looked at, so it is kept up even with confirm_close off.
    machine().window_close.in_match = asks;
    if (!options().confirm_close) {
        return;
    }
    WindowClose& close = machine().window_close;
    close.asks = asks;
    // Closed after the last question could be asked: the program ends as it always did.
    if (!asks && close.requested) {
        leave_program();
    }
}

void answer_close(GameState& gs)
{
    WindowClose& close = machine().window_close;
    if (!close.requested) {
        return;
    }
    // Cleared before the question, so that a request seen in the loop is a second closing and not
    // the first one again.
    close.requested = false;
    const ScreenLabel question(gs, "CLOSE THE GAME? Y/N");
    empty_key_slots(gs);
    for (;;) {
        poll_machine();
        // Closed again: the player means it.
        if (close.requested || gs.key_slot_1 == YES_KEY) {
            leave_program();
        }
        if (gs.key_slot_1 == NO_KEY) {
            break;
        }
        // Other keys are dropped, and the question stands until Y, N or another closing.
        empty_key_slots(gs);
    }
    empty_key_slots(gs);
}
