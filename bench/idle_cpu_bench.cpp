// How much of one processor core a program takes while it waits, as the programs wait: a menu on
// the text screen waiting for a key, a play screen waiting for a key, and the play loop with a
// piece falling one grid row a tick in each well. The window, its refresh and the sound thread are
// included (the share of the threads besides the program's own is given apart); the threads the
// process holds are counted at the end. Two floors follow, which say what this machine charges for
// waking up at all: a process that only sleeps a tick at a time, and a bare X client that sends one
// small change to its window a tick, as the falling pieces make the program do.
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/screen.h"
#include "common/system_services.h"
#include "common/video_services.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr auto MEASURED = std::chrono::seconds(10);
// The wells' places on the screen grid, as the game's play screen has them.
constexpr int WELL_FIRST_COLUMN[2] = {1, 29};
constexpr int WELL_COLUMNS = 10;
constexpr int WELL_ROWS = 24;
constexpr int GRID_LINES = 14;
constexpr uint8_t PIECE_COLOUR = 12;
constexpr int TICK_MS = 55;

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time of the threads other than the program's own, the sound thread above all.
double other_threads_seconds()
{
    double seconds = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        if (entry.path().filename() == std::to_string(getpid())) {
            continue;
        }
        std::FILE* file = std::fopen((entry.path() / "schedstat").c_str(), "r");
        unsigned long long ns = 0;
        if (file != nullptr && std::fscanf(file, "%llu", &ns) == 1) {
            seconds += double(ns) / 1e9;
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    return seconds;
}

int threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Runs one step of a waiting program again and again for the measured time and prints the share
// of one core it took.
template <typename Step>
void measure(const char* screen, Step step)
{
    const double cpu_before = cpu_seconds();
    const double others_before = other_threads_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < wall_before + MEASURED) {
        step();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    std::printf("%-44s %6.2f%% of one core, %.2f%% of it in other threads (sound)\n", screen,
                100.0 * (cpu_seconds() - cpu_before) / wall, 100.0 * (other_threads_seconds() - others_before) / wall);
    std::fflush(stdout);
}

void wait_for_key()
{
    if (key_available()) {
        read_key();
    }
}

// A menu: a frame of text in two colours, none of it blinking, and the cursor out of sight.
void draw_menu()
{
    set_video_mode(MODE_TEXT);
    uint8_t* cells = text_memory();
    for (int cell = 0; cell < 80 * 25; ++cell) {
        cells[cell * 2] = ' ';
        cells[cell * 2 + 1] = 0x17;
    }
    const char* items[] = {"START GAME", "SOUND ON", "SIGHT OFF", "DEFINE KEYS", "RATINGS", "EXIT"};
    for (int row = 0; row < 6; ++row) {
        for (size_t i = 0; i < std::strlen(items[row]); ++i) {
            cells[((8 + 2 * row) * 80 + 34 + static_cast<int>(i)) * 2] = static_cast<uint8_t>(items[row][i]);
            cells[((8 + 2 * row) * 80 + 34 + static_cast<int>(i)) * 2 + 1] = row == 0 ? 0x4F : 0x1E;
        }
    }
    set_cursor(0, 25);
}

// One grid cell filled with a colour, or cleared, byte by byte through the map mask.
void fill_cell(int column, int row, uint8_t colour)
{
    select_planes(ALL_PLANES);
    for (int line = 0; line < GRID_LINES; ++line) {
        for (int byte = 0; byte < 2; ++byte) {
            put_screen_byte(row * GRID_LINES * BYTES_PER_LINE + line * BYTES_PER_LINE + column * 2 + byte, 0);
        }
    }
    select_planes(colour);
    for (int line = 0; line < GRID_LINES && colour != 0; ++line) {
        for (int byte = 0; byte < 2; ++byte) {
            put_screen_byte(row * GRID_LINES * BYTES_PER_LINE + line * BYTES_PER_LINE + column * 2 + byte, 0xFF);
        }
    }
}

// A piece of two by two cells one row lower in each well, as a fall step draws it.
void fall_step(int row)
{
    for (int first_column : WELL_FIRST_COLUMN) {
        const int column = first_column + WELL_COLUMNS / 2 - 1;
        for (int dx = 0; dx < 2; ++dx) {
            if (row > 0) {
                fill_cell(column + dx, row - 1, 0);
            }
            fill_cell(column + dx, row + 1, PIECE_COLOUR);
        }
    }
}

// Two rectangles of a falling piece's size in the window's pixels, in turn red and blue, sent a tick
// apart; the window is the size the game's opens at.
void measure_x_client_floor()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1280, 960, 0, 0, 0);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSync(display, False);
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    bool red = false;
    measure("floor: an X client sending a change a tick", [&] {
        red = !red;
        XSetForeground(display, gc, red ? 0xFF0000 : 0x0000FF);
        XFillRectangle(display, window, gc, 160, 150, 64, 116);
        XFillRectangle(display, window, gc, 1056, 150, 64, 116);
        XFlush(display);
        ::poll(&socket, 1, TICK_MS);
    });
    XFreeGC(display, gc);
    XCloseDisplay(display);
}

}  // namespace

int main()
{
    SdlBackend backend("idle bench");
    boot_machine(backend);
    // Settle: the window opens and shows its first frames, and the silent sound device closes.
    for (const uint32_t start = tick_count(); tick_count() < start + 55;) {
    }

    draw_menu();
    measure("menu on the text screen, waiting for a key", wait_for_key);

    set_cursor(40, 12);
    measure("text screen with the cursor blinking", wait_for_key);

    set_video_mode(MODE_GRAPHICS);
    for (int column = 0; column < 40; ++column) {
        for (int row = 0; row < 25; ++row) {
            fill_cell(column, row, static_cast<uint8_t>((column + row) % 16));
        }
    }
    measure("graphics screen, waiting for a key", wait_for_key);

    for (int first_column : WELL_FIRST_COLUMN) {
        for (int column = first_column; column < first_column + WELL_COLUMNS; ++column) {
            for (int row = 0; row < WELL_ROWS; ++row) {
                fill_cell(column, row, 0);
            }
        }
    }
    uint32_t last_tick = tick_count();
    int row = 0;
    measure("a piece falling in each well, a row a tick", [&] {
        wait_for_key();
        const uint32_t tick = tick_count();
        if (tick != last_tick) {
            last_tick = tick;
            fall_step(row);
            row = (row + 1) % (WELL_ROWS - 2);
        }
    });
    std::printf("threads of the process: %d\n", threads());

    measure("floor: a process waking once a tick", [] { ::poll(nullptr, 0, TICK_MS); });
    measure_x_client_floor();
    return 0;
}
