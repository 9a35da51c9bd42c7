#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frame.h"

namespace {

constexpr int DEFAULT_REFRESH_HZ = 60;
// The picture as a monitor shows it: 640 x 350 on a 4:3 screen.
constexpr int SHOWN_HEIGHT = FRAME_WIDTH * 3 / 4;
// Room the window manager's frame and panels take around a window.
constexpr int DESKTOP_MARGIN = 96;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
    std::exit(1);
}

// A rasteriser that runs on the processor (Mesa's llvmpipe, as under Xvfb or without a graphics
// driver) spends many times more processor time on the two scaling passes than SDL's own software
// renderer, and with many threads.
bool rasterises_in_software(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned name);
    constexpr unsigned GL_RENDERER = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
    return name != nullptr && (std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
                               std::strstr(name, "Software") != nullptr);
}

// The largest whole multiple of 640 x 480 that fits the desktop, so that the first picture is sharp.
int initial_scale()
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return 1;
    }
    return std::max(1, std::min((usable.w - DESKTOP_MARGIN) / FRAME_WIDTH, (usable.h - DESKTOP_MARGIN) / SHOWN_HEIGHT));
}

}  // namespace

SdlDisplay::SdlDisplay(const char* title)
    : frame_(FRAME_WIDTH * FRAME_HEIGHT), shown_(FRAME_WIDTH * FRAME_HEIGHT)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fail("Can't start the display");
    }
    const int scale = initial_scale();
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FRAME_WIDTH * scale, SHOWN_HEIGHT * scale,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        fail("Can't open a window");
    }
    // No vsync: presenting must never hold up a program that polls the clock.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr && rasterises_in_software(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        // The window's pixels go straight to the X server, not through OpenGL again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        fail("Can't draw into the window");
    }
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, FRAME_WIDTH, FRAME_HEIGHT);
    if (picture_ == nullptr) {
        fail("Can't make the picture texture");
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_StartTextInput();
}

SdlDisplay::~SdlDisplay()
{
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
    }
    SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint64_t SdlDisplay::frame_period_ns() const
{
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    const int refresh_hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0
                               ? mode.refresh_rate
                               : DEFAULT_REFRESH_HZ;
    return 1'000'000'000ull / static_cast<uint64_t>(refresh_hz);
}

Letterbox SdlDisplay::window_letterbox() const
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return fit_letterbox(width, height);
}

void SdlDisplay::toggle_fullscreen()
{
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void SdlDisplay::show_cursor(bool shown)
{
    if (shown != cursor_shown_) {
        cursor_shown_ = shown;
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
}

void SdlDisplay::fit_scaled_texture(int width, int height)
{
    const int wanted_width = FRAME_WIDTH * whole_scale(width, FRAME_WIDTH);
    const int wanted_height = FRAME_HEIGHT * whole_scale(height, FRAME_HEIGHT);
    if (scaled_ != nullptr && wanted_width == scaled_width_ && wanted_height == scaled_height_) {
        return;
    }
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
        scaled_ = nullptr;
    }
    if (!SDL_RenderTargetSupported(renderer_)) {
        return;
    }
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wanted_width, wanted_height);
    if (scaled_ != nullptr) {
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        scaled_width_ = wanted_width;
        scaled_height_ = wanted_height;
    }
}

void SdlDisplay::show(const Machine& machine, uint64_t elapsed_ns)
{
    if (!watch_.changed(machine, elapsed_ns) && !redraw_) {
        return;
    }
    render_frame(machine, elapsed_ns, frame_.data());
    if (!redraw_ && frame_ == shown_) {
        return;
    }
    redraw_ = false;
    frame_.swap(shown_);
    SDL_UpdateTexture(picture_, nullptr, shown_.data(), FRAME_WIDTH * static_cast<int>(sizeof(uint32_t)));

    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const Letterbox box = fit_letterbox(output_width, output_height);
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    fit_scaled_texture(box.width, box.height);

    SDL_Texture* shown_texture = picture_;
    if (scaled_ != nullptr) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shown_texture = scaled_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown_texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
}
