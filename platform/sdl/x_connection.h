#pragma once

// A window's connection to its X server: Xlib's handle, and the socket to wait on for its events.
struct _XDisplay;
struct XConnection {
    _XDisplay* display;
    int socket;
};
