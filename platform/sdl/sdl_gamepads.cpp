#include "platform/sdl/sdl_gamepads.h"

#include "platform/machine.h"

namespace {

// A stick or trigger counts as pressed past half its travel and as let go below a quarter, so that
// a stick resting near the middle neither presses nor flickers.
constexpr int PRESSED_AT = 16384;
constexpr int RELEASED_BELOW = 8192;

constexpr int BUTTONS = 15;   // SDL's buttons up to the d-pad; later ones (paddles, touchpad) are not ours

}  // namespace

SdlGamepads::SdlGamepads() : started_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
{
    typematic_.set_independent(true);
    // Pads plugged in before the start are announced as added too; open() takes each once.
    if (started_) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            open(index);
        }
    }
}

SdlGamepads::~SdlGamepads()
{
    for (Pad& pad : pads_) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

int SdlGamepads::pad_of(SDL_JoystickID id) const
{
    for (int pad = 0; pad < GAMEPADS; ++pad) {
        if (pads_[size_t(pad)].controller != nullptr && pads_[size_t(pad)].id == id) {
            return pad;
        }
    }
    return -1;
}

void SdlGamepads::open(int device_index)
{
    if (!SDL_IsGameController(device_index) || pad_of(SDL_JoystickGetDeviceInstanceID(device_index)) >= 0) {
        return;
    }
    for (Pad& pad : pads_) {
        if (pad.controller == nullptr) {
            pad.controller = SDL_GameControllerOpen(device_index);
            SDL_Joystick* joystick = pad.controller != nullptr ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
            pad.id = joystick != nullptr ? SDL_JoystickInstanceID(joystick) : -1;
            pad.held_by_axis.fill(-1);
            return;
        }
    }
}

void SdlGamepads::close(SDL_JoystickID id)
{
    const int found = pad_of(id);
    if (found < 0) {
        return;
    }
    for (int control = 0; control < GAMEPAD_CONTROLS; ++control) {
        release(found, control);
    }
    Pad& pad = pads_[size_t(found)];
    SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

// A press is the control's byte on the line, as a key's make code; a release sends nothing, since
// a break code (the byte with its top bit) could be another control's byte.
void SdlGamepads::press(Machine& machine, int pad, int control, uint64_t now_ns)
{
    const uint8_t code = gamepad_code(pad, control);
    typematic_.pressed(code, now_ns);
    machine.input.push({machine.input.now_ns(), InputKind::LINE_BYTE, code, 0});
}

void SdlGamepads::release(int pad, int control) { typematic_.released(gamepad_code(pad, control)); }

void SdlGamepads::move_axis(Machine& machine, int pad, int axis, int value, uint64_t now_ns)
{
    int& held = pads_[size_t(pad)].held_by_axis[size_t(axis)];
    // A stick axis has a direction each way: left and right, or up and down.
    int control = -1;
    if (axis < STICK_AXES) {
        const int first = FIRST_STICK_CONTROL + (axis / 2) * 4 + (axis % 2) * 2;
        control = value <= -PRESSED_AT ? first : value >= PRESSED_AT ? first + 1 : -1;
    } else if (value >= PRESSED_AT) {
        control = FIRST_TRIGGER_CONTROL + axis - STICK_AXES;
    }
    const bool let_go = value > -RELEASED_BELOW && value < RELEASED_BELOW;
    if (held >= 0 && (let_go || (control >= 0 && control != held))) {
        release(pad, held);
        held = -1;
    }
    if (control >= 0 && held < 0) {
        held = control;
        press(machine, pad, control, now_ns);
    }
}

bool SdlGamepads::handle(Machine& machine, const SDL_Event& event, uint64_t now_ns)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        close(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int pad = pad_of(event.cbutton.which);
        if (pad >= 0 && event.cbutton.button < BUTTONS) {
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                press(machine, pad, event.cbutton.button, now_ns);
            } else {
                release(pad, event.cbutton.button);
            }
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const int pad = pad_of(event.caxis.which);
        if (pad >= 0 && event.caxis.axis < AXES) {
            move_axis(machine, pad, event.caxis.axis, event.caxis.value, now_ns);
        }
        return true;
    }
    default:
        return false;
    }
}

bool SdlGamepads::repeat_if_due(Machine& machine, uint64_t now_ns)
{
    const uint16_t code = typematic_.take_due(now_ns);
    if (code == 0) {
        return false;
    }
    machine.input.push({machine.input.now_ns(), InputKind::LINE_BYTE, static_cast<uint16_t>(code), 0});
    return true;
}
