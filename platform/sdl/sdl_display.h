#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/sdl/letterbox.h"

// The monitor: a resizable window showing the 640 x 350 picture at 4:3. The picture is scaled up by
// whole numbers without smoothing into a texture at least as large as the letterbox, then filtered
// down to it, which keeps the pixels sharp and even without the shimmer of uneven nearest scaling.
class SdlDisplay {
public:
    explicit SdlDisplay(const char* title);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Shows what the adapter shows now; a picture equal to the one on the screen is not sent again
    // unless the window asked for a redraw.
    void show(const Machine& machine, uint64_t elapsed_ns);
    void redraw() { redraw_ = true; }
    void toggle_fullscreen();

    // The display's refresh period, the pace of show.
    uint64_t frame_period_ns() const;
    // The letterbox in window coordinates, where mouse positions are given.
    Letterbox window_letterbox() const;
    // Shows the system cursor, or hides it while the program draws its own pointer.
    void show_cursor(bool shown);

private:
    void fit_scaled_texture(int width, int height);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* scaled_ = nullptr;   // null where the renderer cannot draw into textures
    int scaled_width_ = 0;
    int scaled_height_ = 0;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> shown_;
    bool redraw_ = true;
    FrameWatch watch_;
    bool cursor_shown_ = true;
};
