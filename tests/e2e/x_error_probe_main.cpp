// A program for the end-to-end tests: opens its window as the games do, then makes an X request
// about a window that does not exist, as a late request does while a window closes. It must go on
// and end with status 0.
#include <X11/Xlib.h>

#include <cstdio>

#include "common/system_services.h"
#include "platform/sdl/sdl_backend.h"

int main()
{
    SdlBackend backend("x error probe");
    boot_machine(backend);
    tick_count();   // the window opens with the first poll
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 2;
    }
    XMapWindow(display, 0x3FFFFFFF);
    XSync(display, False);
    XCloseDisplay(display);
    std::puts("went on");
    return 0;
}
