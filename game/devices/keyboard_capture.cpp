#include "game/devices/keyboard_capture.h"

#include "common/video_services.h"
#include "game/rules/game_state.h"
#include "platform/keyboard/key_sources.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t LAST_MAKE_CODE = 127;

}  // namespace

void keyboard_handler(GameState& gs, uint8_t port_60h_byte)
{
    // Break codes and prefixes are passed over; the bytes of a gamepad, of the other machine or of
    // the computer player are none of them.
    if (port_60h_byte == 0 || (port_60h_byte > LAST_MAKE_CODE && !is_source_code(port_60h_byte))) {
        return;
    }
    if (gs.key_slot_1 == 0) {
        gs.key_slot_1 = port_60h_byte;
    } else if (gs.key_slot_2 == 0) {
        gs.key_slot_2 = port_60h_byte;
    } else {
        gs.key_slot_3 = port_60h_byte;
    }
}

void empty_key_slots(GameState& gs)
{
    gs.key_slot_1 = 0;
    gs.key_slot_2 = 0;
    gs.key_slot_3 = 0;
}

void install_keyboard_handler(GameState& gs)
{
    machine().keyboard_line.install([&gs](uint8_t byte) { keyboard_handler(gs, byte); });
}

void remove_keyboard_handler() { machine().keyboard_line.remove(); }

void leave_program()
{
    set_video_mode(MODE_TEXT);
    remove_keyboard_handler();
    throw ProgramEnd{0};
}
