#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/frame.h"
#include "platform/machine.h"
#include "platform/sdl/changed_area.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/x11_desktop.h"
#include "platform/sdl/x11_picture.h"

// The monitor: a resizable window showing the 640 x 350 picture at 4:3. The picture is scaled up by
// whole numbers without smoothing to at least the letterbox's size, then filtered down to it, which
// keeps the pixels sharp and even without the shimmer of uneven nearest scaling. A graphics card does
// both passes in textures; without one the processor does them in one pass (PictureScaler) straight
// into the window's pixels, for the lines that changed.
class SdlDisplay {
public:
    // Opens the window, or says in one line on standard error why it cannot and ends the program
    // with a failure status: a program that nobody can see must not run on unseen.
    explicit SdlDisplay(const std::string& title);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Shows what the adapter shows now; a picture equal to the one on the screen is not sent again
    // unless the window asked for a redraw. Whether a picture was sent.
    bool show(const Machine& machine, uint64_t elapsed_ns);
    // Whether show would have something to send now.
    bool pending(const Machine& machine, uint64_t elapsed_ns) const { return redraw_ || watch_.differs(machine, elapsed_ns); }
    void redraw() { redraw_ = true; }
    void toggle_fullscreen();
    // The window's title; the program's name until told otherwise.
    void set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

    // The display's refresh period, the pace of show.
    uint64_t frame_period_ns() const;
    // The letterbox in window coordinates, where mouse positions are given.
    Letterbox window_letterbox() const;
    // Shows the system cursor, or hides it while the program draws its own pointer.
    void show_cursor(bool shown);
    std::optional<KeyRepeatRate> key_repeat() const { return desktop_key_repeat(window_); }
    std::optional<XConnection> x_connection() const { return ::x_connection(window_); }

private:
    void choose_renderer();
    void present_with_renderer();
    // On an X server the pixels go through X11Picture, which waits for nothing. Where it cannot share
    // their memory with the server, whole pictures go through SDL's window surface instead: one wait
    // for the server's answer costs less than megabytes copied through the connection.
    static constexpr long long COPIED_PIXELS_AT_MOST = 65536;
    struct Target {
        SDL_Surface* surface;
        bool own;   // the X11Picture's, else SDL's window surface
    };
    bool sends_whole(const Letterbox& box) const;
    Target scaled_target(const ChangedArea& area);
    void present_scaled(const ChangedArea& area);
    // The graphics screen changed in its memory alone: its changed lines are found in the planes and
    // rendered from them, without rendering and comparing the whole picture.
    bool graphics_memory_only(const Machine& machine) const;
    ChangedArea render_changed_graphics(const Machine& machine);
    // The same for the text screen: only the cell rows whose cells, cursor or blinking changed.
    bool text_cells_only(const Machine& machine) const;
    ChangedArea render_changed_text(const Machine& machine, uint64_t elapsed_ns);
    void remember_source(const Machine& machine, uint64_t elapsed_ns);
    void fit_scaled_texture(int width, int height);

    std::string title_;
    SDL_Window* window_ = nullptr;
    // Null where the processor scales into the window surface.
    SDL_Renderer* renderer_ = nullptr;
    // Where the processor scales on an X server.
    std::unique_ptr<X11Picture> x11_picture_;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* scaled_ = nullptr;   // null where the renderer cannot draw into textures
    int scaled_width_ = 0;
    int scaled_height_ = 0;
    PictureScaler scaler_;
    std::vector<uint32_t> staging_;   // for a window surface in a pixel format of its own
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> shown_;
    // What shown_ was made from, while it shows the graphics screen without a pointer.
    PlaneCopy shown_planes_{};
    bool planes_shown_ = false;
    std::array<uint8_t, 16> shown_palette_{};
    // What shown_ was made from, while it shows the text screen without a pointer.
    bool text_shown_ = false;
    std::array<uint8_t, TextScreen::BYTES> shown_text_{};
    int shown_cursor_column_ = 0;
    int shown_cursor_row_ = 0;
    uint64_t shown_blink_phase_ = 0;
    bool redraw_ = true;
    FrameWatch watch_;
    bool cursor_shown_ = true;
};
