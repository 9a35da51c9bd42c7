// What a player of a network match feels: the time from a key pressed in one window to the first
// changed pixel of each of the two windows, the host's and the guest's, on one X display. Each
// side is a window of its own (a process, which may run in a network namespace of its own) in
// lockstep with the other over ENet, as in a match; its program only shows, on its text screen,
// one cell that turns at every key of the host and another at every key of the guest. A driver with
// an X connection of its own presses a key in one window, alternately the host's and the guest's,
// at irregular times, and watches both cells until they turn.
//
//   net_window_latency_bench host PORT [BIND_ADDRESS]
//   net_window_latency_bench guest HOST_ADDRESS PORT
//   net_window_latency_bench drive [SAMPLES]       (the two windows open, on $DISPLAY)
//
// scripts/net-latency runs the three, on loopback or between namespaces with a delayed link.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/system_services.h"
#include "common/video_services.h"
#include "game/net/enet_transport.h"
#include "game/net/lockstep.h"
#include "game/net/lockstep_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* TITLES[2] = {"net latency host", "net latency guest"};
constexpr uint16_t ESC_USAGE = 0x29;
// The cell of the host's keys (column 0) and of the guest's (column 2), as attribute bytes, and
// where they are on the window.
constexpr int CELL_ATTRIBUTE[2] = {1, 5};
constexpr int PROBE_X[2] = {4, 20};
constexpr int PROBE_Y = 4;
constexpr auto GIVE_UP = std::chrono::milliseconds(1500);

// One side: the connection, one start message from the host, then the machine in lockstep.
int run_side(int side, const std::string& address, uint16_t port)
{
    std::string error;
    std::unique_ptr<EnetTransport> link;
    if (side == HOST_SIDE) {
        link = EnetTransport::listen(port, address, error);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (link != nullptr && !link->accept(EnetTransport::WAIT_MS) && Clock::now() < deadline) {
        }
    } else {
        link = EnetTransport::join(address, port, 5000, error);
    }
    if (link == nullptr || link->state() != LinkState::OPEN) {
        std::fprintf(stderr, "net latency: no connection: %s\n", error.c_str());
        return 1;
    }
    if (side == HOST_SIDE) {
        link->send(encode(Settings{}));
    } else if (!link->receive(5000)) {
        std::fprintf(stderr, "net latency: the host said nothing\n");
        return 1;
    }
    const auto began = Clock::now() - std::chrono::milliseconds(side == GUEST_SIDE ? link->round_trip_ms() / 2 : 0);
    SdlBackend window(TITLES[side]);
    Lockstep lockstep(*link, side, 1);
    LockstepBackend backend(window, lockstep, StreamStart{}, [] { return uint64_t{0}; }, began);
    boot_machine(backend);
    set_video_mode(MODE_TEXT);
    set_cursor(0, 25);
    bool leaving = false;
    machine().input.on_delivered = [&leaving](const InputEvent& event) {
        uint8_t* cells = text_memory();
        const int from = event.kind == InputKind::KEY_DOWN ? HOST_SIDE : event.kind == InputKind::REMOTE_KEY ? GUEST_SIDE : -1;
        if (from < 0) {
            return;
        }
        leaving = leaving || (from == HOST_SIDE && event.a == ESC_USAGE);
        uint8_t& attribute = cells[CELL_ATTRIBUTE[from]];
        attribute = attribute == 0x70 ? 0x07 : 0x70;
    };
    try {
        while (!leaving) {
            poll_machine();
            while (key_available()) {
                read_key();
            }
        }
        lockstep.leave(ByeReason::LEFT);
    } catch (const NetworkEnd& end) {
        std::fprintf(stderr, "net latency: %.*s\n", int(fault_text(end.fault).size()), fault_text(end.fault).data());
    } catch (const ProgramEnd&) {
    }
    machine().input.on_delivered = nullptr;
    return 0;
}

Window find_window(Display* display, Window parent, const char* title)
{
    Window root = 0, parent_of = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            found = std::strcmp(name, title) == 0 ? children[i] : 0;
            XFree(name);
        }
        if (found == 0) {
            found = find_window(display, children[i], title);
        }
    }
    XFree(children);
    return found;
}

unsigned long probe_pixel(Display* display, Window window, int x)
{
    XImage* image = XGetImage(display, window, x, PROBE_Y, 1, 1, AllPlanes, ZPixmap);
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
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * size_t(percent) / 100)];
}

int drive(int samples)
{
    Display* display = XOpenDisplay(nullptr);
    Window windows[2] = {0, 0};
    for (int attempt = 0; attempt < 300 && display != nullptr && (windows[0] == 0 || windows[1] == 0); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int side : {HOST_SIDE, GUEST_SIDE}) {
            windows[side] = find_window(display, DefaultRootWindow(display), TITLES[side]);
        }
    }
    if (windows[0] == 0 || windows[1] == 0) {
        std::fprintf(stderr, "net latency: the windows did not open\n");
        return 1;
    }
    // Side by side, so that neither covers the other's cells.
    for (int side : {HOST_SIDE, GUEST_SIDE}) {
        XMoveWindow(display, windows[side], side * 760, 0);
    }
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::mt19937 random(29);
    const KeyCode key = XKeysymToKeycode(display, XK_Left);
    // [presser][screen]
    std::vector<double> ms[2][2];
    int lost = 0;
    for (int sample = 0; sample < samples; ++sample) {
        const int presser = sample % 2;
        std::this_thread::sleep_for(std::chrono::microseconds(150'000 + random() % 110'000));
        unsigned long before[2];
        for (int screen : {HOST_SIDE, GUEST_SIDE}) {
            before[screen] = probe_pixel(display, windows[screen], PROBE_X[presser]);
        }
        const auto sent = Clock::now();
        send_key(display, windows[presser], key);
        bool seen[2] = {false, false};
        while (!(seen[0] && seen[1]) && Clock::now() < sent + GIVE_UP) {
            for (int screen : {HOST_SIDE, GUEST_SIDE}) {
                if (!seen[screen] && probe_pixel(display, windows[screen], PROBE_X[presser]) != before[screen]) {
                    seen[screen] = true;
                    ms[presser][screen].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        lost += !(seen[0] && seen[1]);
    }
    std::printf("| key of the | on the host's screen: median, 90%%, worst | on the guest's screen: median, 90%%, worst |\n");
    std::printf("|---|---|---|\n");
    for (int presser : {HOST_SIDE, GUEST_SIDE}) {
        std::printf("| %s |", presser == HOST_SIDE ? "host" : "guest");
        for (int screen : {HOST_SIDE, GUEST_SIDE}) {
            const std::vector<double>& v = ms[presser][screen];
            std::printf(" %.0f, %.0f, %.0f ms |", percentile(v, 50), percentile(v, 90), v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
        }
        std::printf("\n");
    }
    std::printf("(%d keys, %d not seen on both screens within %lld ms; a tick is %.1f ms)\n", samples, lost,
                static_cast<long long>(GIVE_UP.count()), double(TICK_NS) / 1e6);
    std::fflush(stdout);
    send_key(display, windows[HOST_SIDE], XKeysymToKeycode(display, XK_Escape));
    XCloseDisplay(display);
    return lost == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "host" && argc >= 3) {
        return run_side(HOST_SIDE, argc > 3 ? argv[3] : "", static_cast<uint16_t>(std::stoi(argv[2])));
    }
    if (role == "guest" && argc == 4) {
        return run_side(GUEST_SIDE, argv[2], static_cast<uint16_t>(std::stoi(argv[3])));
    }
    if (role == "drive") {
        return drive(argc > 2 ? std::max(2, std::stoi(argv[2])) : 100);
    }
    std::fprintf(stderr, "usage: net_window_latency_bench host PORT [BIND] | guest ADDRESS PORT | drive [SAMPLES]\n");
    return 2;
}
