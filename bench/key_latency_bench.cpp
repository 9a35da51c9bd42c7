// The time from a key reaching the window to the presented frame that shows it. A menu-like text
// screen waits for keys with read_key and turns one cell light or dark at each; a second thread,
// with an X connection of its own, sends the window a key and watches that cell on the X server
// until it turns. The keys come at irregular times, so that they fall on every phase of the frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "common/system_services.h"
#include "common/video_services.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr const char* TITLE = "key latency bench";
constexpr int SAMPLES = 100;
constexpr auto GIVE_UP = std::chrono::milliseconds(500);
using Clock = std::chrono::steady_clock;

Window find_window(Display* display, Window parent)
{
    Window root = 0;
    Window parent_of = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            found = std::strcmp(name, TITLE) == 0 ? children[i] : 0;
            XFree(name);
        }
        if (found == 0) {
            found = find_window(display, children[i]);
        }
    }
    XFree(children);
    return found;
}

unsigned long probe_pixel(Display* display, Window window)
{
    XImage* image = XGetImage(display, window, 4, 4, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
}

void send_key(Display* display, Window window, KeyCode code)
{
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

// Sends the keys and prints what it measured; the last key it sends is Esc.
void drive(std::atomic<bool>& failed)
{
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    for (int attempt = 0; attempt < 100 && display != nullptr && window == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = find_window(display, DefaultRootWindow(display));
    }
    if (window == 0) {
        std::fprintf(stderr, "key latency bench: no window\n");
        failed = true;
        std::exit(1);
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::mt19937 random(12);
    std::vector<double> ms;
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    for (int sample = 0; sample < SAMPLES; ++sample) {
        std::this_thread::sleep_for(std::chrono::microseconds(30'000 + random() % 100'000));
        const unsigned long before = probe_pixel(display, window);
        const auto sent = Clock::now();
        send_key(display, window, a);
        while (probe_pixel(display, window) == before && Clock::now() < sent + GIVE_UP) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    double sum = 0;
    for (double m : ms) {
        sum += m;
    }
    std::printf("key to presented frame: %.1f ms on average, %.1f ms at worst (%d keys)\n", sum / SAMPLES,
                *std::max_element(ms.begin(), ms.end()), SAMPLES);
    std::fflush(stdout);
    send_key(display, window, XKeysymToKeycode(display, XK_Escape));
    XCloseDisplay(display);
}

}  // namespace

int main()
{
    SdlBackend backend(TITLE);
    boot_machine(backend);
    set_video_mode(MODE_TEXT);
    set_cursor(0, 25);
    std::atomic<bool> failed = false;
    std::thread driver(drive, std::ref(failed));
    uint8_t* cells = text_memory();
    for (;;) {
        const uint16_t word = read_key();
        if ((word & 0xFF) == 27) {
            break;
        }
        cells[1] = cells[1] == 0x70 ? 0x07 : 0x70;
    }
    driver.join();
    return failed ? 1 : 0;
}
