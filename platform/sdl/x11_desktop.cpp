#include "platform/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>

namespace {

constexpr uint64_t NS_PER_MS = 1'000'000;

Display* x_display(SDL_Window* window)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace

std::optional<KeyRepeatRate> desktop_key_repeat(SDL_Window* window)
{
    Display* display = x_display(window);
    unsigned delay_ms = 0;
    unsigned interval_ms = 0;
    if (display == nullptr || XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay_ms, &interval_ms) != True ||
        interval_ms == 0) {
        return std::nullopt;
    }
    return KeyRepeatRate{delay_ms * NS_PER_MS, interval_ms * NS_PER_MS};
}

bool x_server_without_direct_rendering(SDL_Window* window)
{
    Display* display = x_display(window);
    int opcode = 0;
    int event = 0;
    int error = 0;
    return display != nullptr && XQueryExtension(display, "DRI3", &opcode, &event, &error) == False &&
           XQueryExtension(display, "DRI2", &opcode, &event, &error) == False;
}
