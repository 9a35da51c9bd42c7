#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/video/screenshot.h"

// Running a real program in a window and driving it like a user: an X server of our own (Xvfb),
// xdotool for keys and clicks, ImageMagick's import for screenshots, SDL's disk audio driver for
// what it plays.
namespace e2e {

// Environment variables for a child; an empty value removes the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// An Xvfb on the first free display, for as long as the object lives.
class VirtualDisplay {
public:
    // On a 1920 x 1080 screen the programs' windows open at twice 640 x 480. A server without
    // shared memory is as a remote one is to a program.
    enum class SharedMemory : bool { OFFERED, REFUSED };
    explicit VirtualDisplay(int width = 1920, int height = 1080, SharedMemory shared_memory = SharedMemory::OFFERED);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }   // ":N"

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Where a program was started as the program sees it: from a shell, its standard input a terminal;
// from a desktop entry, neither its input nor its output one.
enum class StartedFrom : bool { TERMINAL, DESKTOP };

// A program started on the display in a working directory, with no sound device needed: what it
// plays goes nowhere, unless the changes to its environment record it (recording_audio_to). It is
// killed when the object goes, unless it has ended.
class Program {
public:
    // Its standard error goes to error_log, its standard output to output_log, when one is named. It
    // starts as from a terminal unless told otherwise.
    Program(const VirtualDisplay& display, const std::string& binary, const std::vector<std::string>& arguments,
            const std::string& working_directory, const Environment& changes = {}, const std::string& error_log = "",
            StartedFrom started_from = StartedFrom::TERMINAL, const std::string& output_log = "");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Whether it ended within the time; its exit status (or -1 when killed by a signal).
    bool wait_end(int timeout_ms, int& status);

private:
    pid_t pid_ = -1;
};

// What the program plays goes into this file as raw samples (read_audio), through SDL's disk driver.
Environment recording_audio_to(const std::string& audio_file);

struct ToolResult {
    bool ended = false;   // false: killed at the time limit
    int status = -1;
    std::string output;
    std::string errors;   // its standard error
};
// Runs a tool (xdotool, import) on the display and returns its standard output.
ToolResult run_tool(const VirtualDisplay& display, const std::vector<std::string>& command, int timeout_ms = 20000);

// Runs a program of ours to its end in a working directory, from a terminal, set up as Program
// starts it with these variables changed and these arguments, and returns its standard output and
// error.
ToolResult run_program(const VirtualDisplay& display, const std::string& binary, const std::string& working_directory,
                       int timeout_ms = 20000, const Environment& changes = {},
                       const std::vector<std::string>& arguments = {});

// The first window whose title is exactly this, waiting for it to appear; "" when none came.
std::string find_window(const VirtualDisplay& display, const std::string& title, int timeout_ms = 20000);
// A property of the window as Xlib hands it over (32-bit items as longs); empty when it has none.
std::string window_property(const VirtualDisplay& display, const std::string& window, const char* name);
// The first message box (a dialog window) whose title is exactly this, waiting for it to appear; ""
// when none came. Its title is UTF-8, which xdotool's search does not read.
std::string find_message_box(const VirtualDisplay& display, const std::string& title, int timeout_ms = 20000);
// Gives the window the keyboard focus; there is no window manager to do it.
bool focus_window(const VirtualDisplay& display, const std::string& window);
bool resize_window(const VirtualDisplay& display, const std::string& window, int width, int height);
// What the window manager's close button does: WM_DELETE_WINDOW to the window.
bool close_window(const VirtualDisplay& display, const std::string& window);
// xdotool key names ("a", "shift+a", "Up", "KP_Enter"), pressed and released one after another.
// xdotool presses a right-hand modifier's keysym (Shift_R, Control_R) together with the left
// modifier; a keycode ("62", right Shift on the server's evdev keymap) presses just the key.
bool press_keys(const VirtualDisplay& display, const std::vector<std::string>& keys);
bool hold_key(const VirtualDisplay& display, const std::string& key, int hold_ms);
// A click of button 1 (left), 2 (middle) or 3 (right) at a position in the window.
bool click(const VirtualDisplay& display, const std::string& window, int x, int y, int button);
// The window's contents now; false when the capture failed.
bool capture_window(const VirtualDisplay& display, const std::string& window, const std::string& png_path,
                    Picture& picture);

// Pictures.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};
uint32_t pixel(const Picture& picture, int x, int y);
// How many pixels of the region have exactly this colour.
int count_colour(const Picture& picture, const Region& region, uint32_t xrgb);
// The smallest region holding every pixel that is not black.
Region lit_bounds(const Picture& picture);

// Sound. SDL's disk audio driver writes what the sound card would play: 32-bit float samples of one
// channel at the rate the SDL speaker opens the card with. Its stream runs up to a third slower than
// the program's clock: pitches are exact, lengths and times stretched.
inline constexpr int AUDIO_RATE_HZ = 48000;
std::vector<float> read_audio(const std::string& path);
inline double seconds_of(size_t samples) { return double(samples) / AUDIO_RATE_HZ; }
inline size_t samples_of(double seconds) { return static_cast<size_t>(seconds * AUDIO_RATE_HZ); }
// Whether nothing is heard: the speaker was off, or sounded a tone beyond hearing.
bool is_silent(std::span<const float> samples);
// What a listener hears in a recording of the speaker: tones of one pitch, each ended by a
// silence or by a change of pitch. Times in seconds from the first sample; a tone is measured from
// its first edge to its last, so it sounds for up to one cycle longer.
struct Tone {
    double start_s = 0.0;
    double length_s = 0.0;
    double frequency_hz = 0.0;
    double end_s() const { return start_s + length_s; }
};
std::vector<Tone> tones(std::span<const float> samples);
// The pitch heard longest in the stretch (all the speaker's tones are equally loud); 0 when silent.
double strongest_frequency_hz(std::span<const float> samples);

// Logs the programs write while they run.
std::vector<std::string> read_lines(const std::string& path);
// Waits until the log holds this line; false at the time limit.
bool wait_for_line(const std::string& path, const std::string& line, int timeout_ms = 10000);

}  // namespace e2e
