// A program for the end-to-end tests: opens its window as the games do and closes it again, then
// has an X request about a window that does not exist answered, as a late request of a closing
// window is. It must go on and end with status 0.
#include <X11/Xlib.h>

#include <cstdio>

#include "common/system_services.h"
#include "platform/sdl/sdl_backend.h"

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 2;
    }
    XMapWindow(display, 0x3FFFFFFF);
    {
        SdlBackend backend("x error probe");
        boot_machine(backend);
        tick_count();   // the window opens with the first poll
    }
    // The answer comes after the window and the video are gone.
    XSync(display, False);
    XCloseDisplay(display);
    std::puts("went on");
    return 0;
}
