/*
 * Empties the input stream into the machine's devices at one point of the clock. deliver_input
 * first opens the point, which lets the sources produce, then takes the due events one by one and
 * has apply pass each to its device. DATE and CATCH_UP act on the stream itself.
 */
#include "platform/input/input_delivery.h"

#include "platform/keyboard/key_events.h"

namespace {

void apply(Machine& machine, const InputEvent& event)
{
    switch (event.kind) {
    case InputKind::KEY_DOWN:
        key_pressed(machine, event.a, event.b != 0);
        break;
    case InputKind::KEY_UP:
        key_released(machine, event.a);
        break;
    case InputKind::KEY_REPEAT:
        key_repeated(machine, event.a, event.b != 0);
        break;
    case InputKind::CHARACTER:
        character_typed(machine, event.a, static_cast<uint8_t>(event.b));
        break;
    case InputKind::BIOS_KEY:
        // With a handler installed the key word is dropped, not kept for later.
        if (!machine.keyboard_line.installed()) {
            machine.bios_keyboard.push(event.a);
        }
        break;
    case InputKind::MOUSE_MOVE:
        machine.mouse.move_to(static_cast<int16_t>(event.a), static_cast<int32_t>(event.b));
        break;
    case InputKind::MOUSE_BUTTONS:
        machine.mouse.set_buttons(static_cast<uint8_t>(event.a));
        break;
    case InputKind::DATE:
        // b packs the month above the day: 3094 is 12 * 256 + 22, the 22nd of December.
        machine.input.set_today({event.a, static_cast<int>(event.b >> 8), static_cast<int>(event.b & 0xFF)});
        break;
    case InputKind::CATCH_UP:
        // The events this jump makes due come at this same point, as they would have in real time.
        machine.input.jump(uint64_t{event.b} * 1000);
        break;
    case InputKind::CLOSE:
        window_closed(machine);
        break;
    case InputKind::LINE_BYTE:
        machine.keyboard_line.interrupt(static_cast<uint8_t>(event.a));
        break;
    case InputKind::REMOTE_KEY:
        remote_key_pressed(machine, event.a);
        break;
    }
}

}  // namespace

void deliver_input(Machine& machine)
{
    InputStream& input = machine.input;
    if (!input.begin_point()) {
        return;
    }
    InputEvent event{};
    // Each event is applied before the next is asked for, because a CATCH_UP moves the clock that
    // next_due compares with.
    while (input.next_due(event)) {
        apply(machine, event);
    }
}
