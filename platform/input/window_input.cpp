#include "platform/input/window_input.h"

#include <algorithm>

#include "platform/codepage/cp866.h"
#include "platform/keyboard/key_events.h"

namespace {

constexpr uint16_t USAGE_RETURN = 0x28;
constexpr uint16_t USAGE_KEYPAD_ENTER = 0x58;

}  // namespace

void WindowInput::push(InputKind kind, uint16_t a, uint32_t b)
{
    machine_->input.push({machine_->input.now_ns(), kind, a, b});
}

bool WindowInput::key_down(uint16_t usage, bool repeat, bool shift, bool alt, uint64_t real_ns)
{
    if (!repeat) {
        typematic_.set_independent(machine_->key_repeat.independent);
        typematic_.pressed(usage, real_ns);
    } else if (!typematic_.desktop_repeat(usage)) {
        text_key_ = NO_TEXT_KEY;
        return false;
    }
    if (alt && (usage == USAGE_RETURN || usage == USAGE_KEYPAD_ENTER)) {
        swallowed_key_ = usage;
        text_key_ = NO_TEXT_KEY;
        return !repeat;
    }
    if (machine_->keyboard_line.installed() || !key_types_text(usage)) {
        push(repeat ? InputKind::KEY_REPEAT : InputKind::KEY_DOWN, usage, shift ? 1 : 0);
        text_key_ = NO_TEXT_KEY;
    } else {
        text_key_ = usage;
    }
    return false;
}

void WindowInput::key_up(uint16_t usage)
{
    typematic_.released(usage);
    if (usage == swallowed_key_) {
        swallowed_key_ = 0;
    } else {
        push(InputKind::KEY_UP, usage);
    }
    text_key_ = 0;
}

void WindowInput::text_typed(const char* utf8)
{
    if (text_key_ != NO_TEXT_KEY) {
        for (const char code : cp866_from_utf8(utf8)) {
            push(InputKind::CHARACTER, static_cast<uint16_t>(text_key_), static_cast<uint8_t>(code));
        }
    }
    text_key_ = 0;
}

void WindowInput::repeat_if_due(uint64_t real_ns, bool shift)
{
    const uint16_t usage = typematic_.take_due(real_ns);
    if (usage != 0) {
        push(InputKind::KEY_REPEAT, usage, shift ? 1 : 0);
    }
}

void WindowInput::pointer_at(int x, int y)
{
    if (x != pointer_x_ || y != pointer_y_) {
        pointer_x_ = x;
        pointer_y_ = y;
        push(InputKind::MOUSE_MOVE, static_cast<uint16_t>(x), static_cast<uint32_t>(y));
    }
}

void WindowInput::set_buttons(uint8_t held)
{
    buttons_ = held;
    push(InputKind::MOUSE_BUTTONS, held);
}

// While the pointer shows, the program waits for a click and reads the buttons in every pass, but
// it may poll more than once a pass (for keys too): a button change then waits until the program
// has read the buttons as the last one left them, so that no click falls between two of its
// readings.
bool WindowInput::holds_back_button() const
{
    const bool undelivered = buttons_ != machine_->mouse.peek().buttons;
    return machine_->mouse.pointer_visible() && (undelivered || !machine_->mouse.buttons_seen());
}

void WindowInput::catch_up(uint64_t real_ns)
{
    const uint64_t now = machine_->input.now_ns();
    if (real_ns > now + CATCH_UP_AFTER_NS) {
        const uint64_t us = std::min<uint64_t>((real_ns - now) / 1000, UINT32_MAX);
        push(InputKind::CATCH_UP, 0, static_cast<uint32_t>(us));
    }
}

void WindowInput::note_date(Date today)
{
    if (!(today == machine_->input.today())) {
        push(InputKind::DATE, static_cast<uint16_t>(today.year), static_cast<uint32_t>(today.month * 256 + today.day));
    }
}
