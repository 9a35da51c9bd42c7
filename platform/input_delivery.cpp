// The stream's delivery to the machine's devices, apart from the stream itself: the machine holds
// its stream, and the stream's other half reaches into the machine.
#include "platform/input_stream.h"
#include "platform/key_events.h"
#include "platform/machine.h"

void InputStream::deliver(Machine& machine)
{
    // A wait of no time is no point of the clock: what comes then is delivered at the next one.
    if (!first_point_ && now_ns_ == last_point_ns_) {
        return;
    }
    first_point_ = false;
    last_point_ns_ = now_ns_;
    if (source_ != nullptr) {
        source_->produce(*this);
    }
    if (beside_ != nullptr) {
        beside_->produce(*this);
    }
    while (!events_.empty() && events_.front().at_ns <= now_ns_) {
        InputEvent event = events_.front();
        events_.pop_front();
        event.at_ns = now_ns_;
        if (on_delivered) {
            on_delivered(event);
        }
        apply(machine, event);
    }
    last_point_ns_ = now_ns_;
}

void InputStream::apply(Machine& machine, const InputEvent& event)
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
        today_ = {event.a, static_cast<int>(event.b >> 8), static_cast<int>(event.b & 0xFF)};
        break;
    case InputKind::CATCH_UP:
        // The events this jump makes due come at this same point, as they would have in real time.
        now_ns_ += uint64_t{event.b} * 1000;
        break;
    case InputKind::CLOSE:
        throw ProgramEnd{0};
    }
}
