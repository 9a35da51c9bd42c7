#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sdl/x_connection.h"

// What the X server behind a window says about the desktop; nothing under other window systems.
struct KeyRepeatRate {
    uint64_t delay_ns;
    uint64_t interval_ns;
};
std::optional<KeyRepeatRate> desktop_key_repeat(SDL_Window* window);

// The window's X connection, where it has one.
std::optional<XConnection> x_connection(SDL_Window* window);
// Sends the requests Xlib holds back, and tells whether events Xlib has read from the connection
// wait to be taken: what SDL's own wait asks before it sleeps on the socket.
bool x_events_waiting(const XConnection& connection);

// An X server without DRI2 and DRI3 (Xvfb, a remote display) renders OpenGL on the processor.
// Knowing it before any OpenGL renderer is made keeps the rasteriser, its threads and its memory
// out of the process altogether.
bool x_server_without_direct_rendering(SDL_Window* window);

// SDL says nothing when another client destroys its window (xdotool windowclose, a window
// manager's "destroy"): the program would run on with no window. From this call on, the X server's
// news that this window is gone comes as an SDL_SYSWMEVENT, the only one that does; a new window
// takes over the watch.
void watch_for_destruction(SDL_Window* window);

// Xlib ends the program on any protocol error it is not told to expect. A request that names a
// window gone a moment earlier (as the window closes) is no reason for a game to die with status 1:
// such errors are reported once on standard error and passed over. Set before SDL starts its video,
// since SDL passes the errors it does not expect on to the handler it found, and puts that handler
// back when it ends, before its last requests have been answered.
void survive_x_errors(const std::string& program);
