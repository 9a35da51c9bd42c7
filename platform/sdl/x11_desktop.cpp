/*
 * Reaches through SDL to the X display and window beneath it, and reports nothing or false where
 * SDL runs on another window system. The queries get their display from one helper. The error
 * handler and the event filter are plain callbacks, so they read what survive_x_errors and
 * watch_for_destruction stored in variables here.
 */
#include "platform/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/XKBlib.h>

#include <cstdio>

namespace {

constexpr uint64_t NS_PER_MS = 1'000'000;

Display* x_display(SDL_Window* window)
{
    SDL_SysWMinfo info{};
    // SDL reads the version to know which layout of the struct the caller was built with, so it
    // must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

std::string x_error_program;   // named in the one line an ignored error prints
bool x_error_reported = false;

int report_x_error(Display* display, XErrorEvent* error)
{
    if (!x_error_reported) {
        x_error_reported = true;
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "%s: passed over an X error: %s (request %d)\n", x_error_program.c_str(), text,
                     error->request_code);
    }
    return 0;
}

Window watched_window = 0;

// Returning 0 drops the event, 1 keeps it; events of other types pass untouched.
int keep_destruction_of_watched_window(void*, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT) {
        return 1;
    }
    const SDL_SysWMmsg* message = event->syswm.msg;
    return message != nullptr && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify &&
           message->msg.x11.event.xdestroywindow.window == watched_window;
}

}  // namespace

void watch_for_destruction(SDL_Window* window)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    watched_window = info.info.x11.window;
    SDL_SetEventFilter(keep_destruction_of_watched_window, nullptr);
    // SDL leaves this event type off by default. It is turned on last, when the filter already
    // stands to hold back the flood of other X events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<KeyRepeatRate> desktop_key_repeat(SDL_Window* window)
{
    Display* display = x_display(window);
    unsigned delay_ms = 0;
    unsigned interval_ms = 0;
    if (display == nullptr || XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay_ms, &interval_ms) != True ||
        interval_ms == 0) {
        return std::nullopt;
    }
    // The product is 64 bits wide: a delay of 500 ms becomes 500,000,000 ns.
    return KeyRepeatRate{delay_ms * NS_PER_MS, interval_ms * NS_PER_MS};
}

std::optional<XConnection> x_connection(SDL_Window* window)
{
    Display* display = x_display(window);
    return display != nullptr ? std::optional<XConnection>({display, ConnectionNumber(display)}) : std::nullopt;
}

bool x_events_waiting(const XConnection& connection)
{
    XFlush(connection.display);
    // QueuedAlready counts without reading the socket, so the call cannot block.
    return XEventsQueued(connection.display, QueuedAlready) > 0;
}

bool x_server_without_direct_rendering(SDL_Window* window)
{
    Display* display = x_display(window);
    int opcode = 0;
    int event = 0;
    int error = 0;
    // Either extension is enough for false, as is a missing display.
    return display != nullptr && XQueryExtension(display, "DRI3", &opcode, &event, &error) == False &&
           XQueryExtension(display, "DRI2", &opcode, &event, &error) == False;
}

void survive_x_errors(const std::string& program)
{
    // Stored first, since the handler prints it.
    x_error_program = program;
    XSetErrorHandler(report_x_error);
}
