/*
 * Renders the machine's video state to 32-bit pixels and puts them in a desktop window, doing as
 * little of that work as it can. The constructor opens the window and settles on a route: a
 * renderer with textures, or the processor scaling into a surface; whether renderer_ is null tells
 * later calls which. show then brings shown_ up to date by one of three renderings and hands the
 * changed area to that route. The copies of planes, text, palette and cursor record what shown_
 * was made from, so they must change together with it.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/video/frame.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/window_icons.h"

namespace {

// Stands in when the display reports no rate, and gives a period of 16,666,666 ns.
constexpr int DEFAULT_REFRESH_HZ = 60;
// Room the window manager's title bar and borders take around a window, and a little more.
constexpr int WINDOW_FRAME_ROOM = 64;
// The drivers SDL falls back to that show nothing to anyone.
constexpr std::array<const char*, 3> INVISIBLE_DRIVERS = {"offscreen", "dummy", "evdev"};

// Callers go on without a check because this does not return. std::exit runs no destructors of
// objects on the stack, so a half-built SdlDisplay is not torn down.
[[noreturn]] void cannot_open(const std::string& program, const std::string& why)
{
    std::fprintf(stderr, "%s: cannot open a window: %s\n", program.c_str(), why.c_str());
    std::exit(EXIT_FAILURE);
}

// The whole name must match. The driver must not be null, which holds after a successful start of
// SDL's video.
bool invisible(const char* driver)
{
    return std::any_of(INVISIBLE_DRIVERS.begin(), INVISIBLE_DRIVERS.end(),
                       [driver](const char* name) { return std::strcmp(driver, name) == 0; });
}

// SDL only says that a driver is "not available"; the environment says why.
std::string why_no_display()
{
    // DISPLAY comes first, so with both set the message names it alone. An empty value counts as
    // unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return std::string("no display answers at ") + variable + "=" + value;
        }
    }
    return "DISPLAY is not set";
}

// The window system the user chose with SDL_VIDEODRIVER, else the first of SDL's that works,
// where one that shows nothing does not count.
void start_video(const std::string& program)
{
    // The window's class (X) or application id (Wayland) is the program's name, which its desktop
    // entry names as StartupWMClass, whatever the file was called; one the user set is his.
    setenv("SDL_VIDEO_X11_WMCLASS", program.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", program.c_str(), 0);
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // Declared outside the block so that the result outlives quiet: cannot_open writes to standard
    // error and must not run while quiet still exists.
    int started = 0;
    {
        // The Wayland client library complains on standard error when it finds no compositor.
        const QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        cannot_open(program, SDL_GetError());
    }
    // An invisible driver that the user named is accepted, so SDL_VIDEODRIVER=dummy runs without a
    // window anyone sees. The same driver reached by SDL's own search ends the program.
    if ((chosen == nullptr || *chosen == '\0') && invisible(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        cannot_open(program, why_no_display());
    }
}

// The program's icon on its window, as on its desktop entry.
void show_icon(SDL_Window* window, const std::string& program)
{
    for (const WindowIcon& icon : WINDOW_ICONS) {
        if (icon.program != program) {
            continue;
        }
        // SDL only reads the pixels: the surface borrows them for the call.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba), icon.size, icon.size,
                                                                 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
        // The icon is optional: without a surface, or without an entry for the program, the window
        // still opens.
        if (surface != nullptr) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }
}

// The usable bounds leave out panels and docks. A usable area of 1920 x 1040 passes on 1856 x 976;
// if SDL cannot tell the bounds, the 640-pixel frame width gives 640 x 480.
WindowSize first_size()
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return first_window_size(FRAME_WIDTH, FRAME_WIDTH * 3 / 4);
    }
    return first_window_size(usable.w - WINDOW_FRAME_ROOM, usable.h - WINDOW_FRAME_ROOM);
}

// OpenGL on the processor (Mesa's llvmpipe, as under Xvfb or without a graphics driver) spends
// many times more processor time on the two scaling passes than PictureScaler, and with many
// threads; SDL's own software renderer scales in two full passes too.
bool renders_on_graphics_card(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        return false;
    }
    // Accelerated drivers other than OpenGL are taken at their word. Six characters are compared
    // so that the OpenGL ES drivers, whose names begin the same way, are examined too.
    if (std::strncmp(info.name, "opengl", 6) != 0) {
        return true;
    }
    using GetString = const unsigned char* (*)(unsigned name);
    constexpr unsigned GL_RENDERER = 0x1F01;
    // Looked up at run time, so the program need not link against OpenGL. The call needs a current
    // context, which the renderer just created has made.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
    // A renderer that gives no name counts as software, so doubt leads to the processor's route.
    return name != nullptr && std::strstr(name, "llvmpipe") == nullptr && std::strstr(name, "softpipe") == nullptr &&
           std::strstr(name, "Software") == nullptr;
}

}  // namespace

// The order is needed: the display's bounds can be read only once video has started, and the
// renderer needs the window. A failed start or window ends the program in cannot_open, so the
// later steps use window_ unchecked.
SdlDisplay::SdlDisplay(const std::string& title)
    : title_(title), frame_(FRAME_WIDTH * FRAME_HEIGHT), shown_(FRAME_WIDTH * FRAME_HEIGHT)
{
    survive_x_errors(title_);
    start_video(title_);
    const WindowSize size = first_size();
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        cannot_open(title_, SDL_GetError());
    }
    show_icon(window_, title_);
    watch_for_destruction(window_);
    choose_renderer();
    SDL_StartTextInput();
}

// Leaves one of three states: renderer_ with picture_; an X11Picture that shares memory; or SDL's
// window surface, perhaps with an unshared X11Picture beside it for small changes. x11_picture_ is
// opened only where renderer_ is null.
void SdlDisplay::choose_renderer()
{
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software_chosen = driver != nullptr && std::strcmp(driver, "software") == 0;
    if (!software_chosen && !x_server_without_direct_rendering(window_)) {
        // No vsync: presenting must never hold up a program that polls the clock.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr && !renders_on_graphics_card(renderer_)) {
            // SDL does not allow a window surface beside a renderer on the same window, so the
            // rejected one must go first. The null pointer then leads into the branch below.
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    if (renderer_ == nullptr) {
        x11_picture_ = X11Picture::open(window_);
        if (x11_picture_ != nullptr && x11_picture_->shared()) {
            return;
        }
        // The window's pixels go straight to the X server, not through OpenGL again. Other window
        // systems have no surface of their own and lend SDL a texture for it.
        if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        // Asked for now so that a window without a surface ends the program at the start, not at
        // the first picture. The hint above has to be set before this, since SDL reads it when it
        // creates the surface.
        if (SDL_GetWindowSurface(window_) == nullptr) {
            cannot_open(title_, SDL_GetError());
        }
        return;
    }
    // Streaming, because the processor uploads a new picture for each presentation. RGB888 is 32
    // bits a pixel with red in bits 16 to 23, the layout of shown_.
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, FRAME_WIDTH, FRAME_HEIGHT);
    if (picture_ == nullptr) {
        cannot_open(title_, SDL_GetError());
    }
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
}

// Textures go before their renderer, and the window before the video subsystem. x11_picture_ is
// reset by hand because members are destroyed only after this body, when the window it was opened
// on would already be gone.
SdlDisplay::~SdlDisplay()
{
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyTexture(picture_);
        SDL_DestroyRenderer(renderer_);
    }
    x11_picture_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asks anew at each call, so the pace follows the window to another monitor. At 144 Hz the result
// is 6,944,444 ns, the fraction dropped. A rate of 0 means unknown to SDL and must not reach the
// division.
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
    // The state is read from the window instead of being kept here. The flag has more than one
    // bit, and plain fullscreen shares one of them.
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

bool SdlDisplay::show(const Machine& machine, uint64_t elapsed_ns)
{
    // changed stands first so that it runs even when redraw_ is set; with the operands swapped, a
    // redraw would skip it.
    if (!watch_.changed(machine, elapsed_ns) && !redraw_) {
        return false;
    }
    ChangedArea area;
    // The two short ways update shown_ in place and look only for differences, so a requested
    // redraw has to take the full rendering.
    if (!redraw_ && graphics_memory_only(machine)) {
        area = render_changed_graphics(machine);
    } else if (!redraw_ && text_cells_only(machine)) {
        area = render_changed_text(machine, elapsed_ns);
    } else {
        render_frame(machine, elapsed_ns, frame_.data());
        area = redraw_ ? ChangedArea::whole() : changed_area(shown_.data(), frame_.data());
        // After the swap shown_ holds the new picture and frame_ an older one. The comparison must
        // come before it, and remember_source must follow so that the copies describe the new
        // shown_.
        frame_.swap(shown_);
        remember_source(machine, elapsed_ns);
    }
    // A change in the machine need not change a pixel. The copies are up to date by now, so
    // nothing is lost by not presenting.
    if (area.empty()) {
        return false;
    }
    redraw_ = false;
    if (renderer_ != nullptr) {
        present_with_renderer();
    } else {
        present_scaled(area);
    }
    return true;
}

// A changed palette recolours pixels without touching the planes, and the mouse pointer is drawn
// over the picture without being in them; both need the full rendering. planes_shown_ is false
// after a picture with a pointer, so the first one without it is rendered in full too, which wipes
// the pointer away.
bool SdlDisplay::graphics_memory_only(const Machine& machine) const
{
    const Video& video = machine.video;
    if (!planes_shown_ || video.mode != VideoMode::GRAPHICS || machine.mouse.pointer_visible()) {
        return false;
    }
    for (uint8_t index = 0; index < 16; ++index) {
        if (video.palette.get_register(index) != shown_palette_[index]) {
            return false;
        }
    }
    return true;
}

// Runs after each full rendering. The two flags tell which copy is valid: at most one is set, and
// with the pointer visible neither, so a stale copy is never compared.
void SdlDisplay::remember_source(const Machine& machine, uint64_t elapsed_ns)
{
    const Video& video = machine.video;
    const bool plain = !machine.mouse.pointer_visible();
    planes_shown_ = video.mode == VideoMode::GRAPHICS && plain;
    text_shown_ = video.mode == VideoMode::TEXT && plain;
    for (uint8_t index = 0; index < 16; ++index) {
        shown_palette_[index] = video.palette.get_register(index);
    }
    if (planes_shown_) {
        for (int plane = 0; plane < 4; ++plane) {
            std::memcpy(shown_planes_[size_t(plane)].data(), video.planar.plane(plane), PlanarScreen::PLANE_BYTES);
        }
    }
    if (text_shown_) {
        std::memcpy(shown_text_.data(), video.text.memory(), shown_text_.size());
        shown_cursor_column_ = video.text.cursor_column();
        shown_cursor_row_ = video.text.cursor_row();
        shown_blink_phase_ = blink_phase(machine, elapsed_ns);
    }
}

bool SdlDisplay::text_cells_only(const Machine& machine) const
{
    const Video& video = machine.video;
    if (!text_shown_ || video.mode != VideoMode::TEXT || machine.mouse.pointer_visible()) {
        return false;
    }
    for (uint8_t index = 0; index < 16; ++index) {
        if (video.palette.get_register(index) != shown_palette_[index]) {
            return false;
        }
    }
    return true;
}

// Finds the span of cell rows that may look different, renders those into frame_ and compares
// pixels only there. A row wrongly suspected costs time but sends nothing, since its pixels come
// out equal.
ChangedArea SdlDisplay::render_changed_text(const Machine& machine, uint64_t elapsed_ns)
{
    constexpr int ROW_BYTES = TextScreen::COLUMNS * 2;
    constexpr int CELL_LINES = FRAME_HEIGHT / TextScreen::ROWS;
    const TextScreen& text = machine.video.text;
    const uint64_t phase = blink_phase(machine, elapsed_ns);
    const bool cursor_moved = text.cursor_column() != shown_cursor_column_ || text.cursor_row() != shown_cursor_row_;
    int first_row = TextScreen::ROWS;
    int last_row = -1;
    for (int row = 0; row < TextScreen::ROWS; ++row) {
        const uint8_t* cells = text.memory() + row * ROW_BYTES;
        bool changed = std::memcmp(cells, &shown_text_[static_cast<size_t>(row * ROW_BYTES)], ROW_BYTES) != 0;
        if (phase != shown_blink_phase_ || cursor_moved) {
            // The cursor's row and the rows with blinking characters may look otherwise now.
            changed = changed || row == text.cursor_row() || row == shown_cursor_row_;
            for (int column = 0; column < TextScreen::COLUMNS && !changed; ++column) {
                // Bit 7 of a cell's second byte, its attribute, marks a blinking character.
                changed = (cells[column * 2 + 1] & 0x80) != 0;
            }
        }
        if (changed) {
            first_row = std::min(first_row, row);
            last_row = std::max(last_row, row);
        }
    }
    // Copied before the early return, so the cursor and blink phase are kept current even when no
    // row needs rendering.
    std::memcpy(shown_text_.data(), text.memory(), shown_text_.size());
    shown_cursor_column_ = text.cursor_column();
    shown_cursor_row_ = text.cursor_row();
    shown_blink_phase_ = phase;
    if (last_row < first_row) {
        return {};
    }
    render_text_rows(machine, elapsed_ns, first_row, last_row, frame_.data());
    const int first_line = first_row * CELL_LINES;
    const int last_line = (last_row + 1) * CELL_LINES - 1;
    const ChangedArea area = changed_area(shown_.data(), frame_.data(), first_line, last_line);
    const size_t from = static_cast<size_t>(first_line) * FRAME_WIDTH;
    const size_t count = static_cast<size_t>(last_line - first_line + 1) * FRAME_WIDTH;
    // Only these lines are copied, not the buffers swapped, because the rest of frame_ may hold an
    // older picture. It has to follow the comparison, which would otherwise find no difference.
    std::memcpy(&shown_[from], &frame_[from], count * sizeof(uint32_t));
    return area;
}

// Writes straight into shown_ and leaves frame_ alone. The planes are compared with their copies
// first, and each changed line's copy is then renewed for the next call.
ChangedArea SdlDisplay::render_changed_graphics(const Machine& machine)
{
    const PlanarScreen& planar = machine.video.planar;
    const ChangedArea area = changed_area(shown_planes_, planar);
    std::array<uint32_t, 16> colours{};
    for (uint8_t index = 0; index < 16; ++index) {
        const Rgb rgb = machine.video.palette.rgb(index);
        // Packs to 0x00RRGGBB: red AA, green 55 and blue 00 give 0x00AA5500.
        colours[index] = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
    }
    for (int line = area.first_line; line <= area.last_line; ++line) {
        const int32_t first = line * PlanarScreen::BYTES_PER_LINE;
        for (int plane = 0; plane < 4; ++plane) {
            std::memcpy(&shown_planes_[size_t(plane)][size_t(first)], planar.plane(plane) + first,
                        PlanarScreen::BYTES_PER_LINE);
        }
        // Outside the spans the line is as it was.
        for (int i = 0; i < area.span_count; ++i) {
            const ChangedArea::Span& span = area.spans[size_t(i)];
            for (int32_t offset = first + span.first_column / 8; offset <= first + span.last_column / 8; ++offset) {
                const uint64_t pixels = planar.eight_pixels(offset);
                uint32_t* out = &shown_[size_t(offset) * 8];
                for (int pixel = 0; pixel < 8; ++pixel) {
                    // Each byte of pixels holds one colour number, the lowest byte for the
                    // leftmost pixel: 0x0F02 puts colour 2 first and colour 15 next.
                    out[pixel] = colours[(pixels >> (8 * pixel)) & 0x0F];
                }
            }
        }
    }
    return area;
}

// A new size brings a new surface with nothing on it: the bars and the whole picture.
bool SdlDisplay::sends_whole(const Letterbox& box) const
{
    return redraw_ || box.width != scaler_.width() || box.height != scaler_.height();
}

// Chooses where the scaled pixels go. A shared X11Picture takes everything, an unshared one only
// small changes; wherever it yields no surface, SDL's window surface serves instead.
SdlDisplay::Target SdlDisplay::scaled_target(const ChangedArea& area)
{
    if (x11_picture_ == nullptr) {
        return {SDL_GetWindowSurface(window_), false};
    }
    if (x11_picture_->shared()) {
        SDL_Surface* own = x11_picture_->surface();
        return own != nullptr ? Target{own, true} : Target{SDL_GetWindowSurface(window_), false};
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const Letterbox box = fit_letterbox(width, height);
    if (sends_whole(box)) {
        return {SDL_GetWindowSurface(window_), false};
    }
    const PictureScaler::Rows rows = scaler_.rows_reached(area.first_line, area.last_line);
    // Counts pixels as scaled in the window, not in the frame. In a 1280 x 960 box, 14 full frame
    // lines become about 39 rows, some 50,000 pixels, and stay under the limit of 65,536; 28 lines
    // exceed it.
    long long pixels = 0;
    for (int i = 0; i < area.span_count; ++i) {
        const PictureScaler::Rows columns =
            scaler_.columns_reached(area.spans[size_t(i)].first_column, area.spans[size_t(i)].last_column);
        pixels += 1LL * (rows.end - rows.first) * (columns.end - columns.first);
    }
    SDL_Surface* own = pixels <= COPIED_PIXELS_AT_MOST ? x11_picture_->surface() : nullptr;
    return own != nullptr ? Target{own, true} : Target{SDL_GetWindowSurface(window_), false};
}

void SdlDisplay::present_scaled(const ChangedArea& changed_area)
{
    const Target target = scaled_target(changed_area);
    SDL_Surface* surface = target.surface;
    const Letterbox box = surface != nullptr ? fit_letterbox(surface->w, surface->h) : Letterbox{};
    // show has already cleared redraw_, so setting it here makes the next show render the full
    // picture again.
    if (box.width <= 0 || box.height <= 0) {
        // Nothing to draw into (the window minimised): the scaler's lines are behind now.
        redraw_ = true;
        return;
    }
    const bool whole = sends_whole(box);
    const ChangedArea area = whole ? ChangedArea::whole() : changed_area;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    // Comes after sends_whole, which compares the box with the size of the last fit; done earlier,
    // a new box size would go unnoticed.
    scaler_.fit(box.width, box.height);
    const PictureScaler::Rows rows = scaler_.rows_reached(area.first_line, area.last_line);
    const uint32_t format = surface->format->format;
    // Both formats keep red, green and blue where shown_ has them, so the scaler can write into
    // the surface itself. Its stride counts 32-bit pixels, hence the pitch must divide by 4.
    const bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && surface->pitch % 4 == 0;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    std::array<SDL_Rect, ChangedArea::MAX_SPANS> rects{};
    for (int i = 0; i < area.span_count; ++i) {
        const ChangedArea::Span& span = area.spans[static_cast<size_t>(i)];
        const PictureScaler::Rows columns = scaler_.columns_reached(span.first_column, span.last_column);
        if (direct) {
            auto* box_pixels = reinterpret_cast<uint32_t*>(pixels + box.y * surface->pitch) + box.x;
            scaler_.scale(shown_.data(), area.first_line, area.last_line, span.first_column, span.last_column, box_pixels,
                          surface->pitch / 4);
        } else {
            // Sized for the whole box although only the span is filled, because the scaler writes
            // each pixel at its place in the box. The conversion then starts at the first row and
            // column reached.
            staging_.resize(static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
            scaler_.scale(shown_.data(), area.first_line, area.last_line, span.first_column, span.last_column,
                          staging_.data(), box.width);
            const int row_bytes = box.width * static_cast<int>(sizeof(uint32_t));
            SDL_ConvertPixels(columns.end - columns.first, rows.end - rows.first, SDL_PIXELFORMAT_RGB888,
                              &staging_[static_cast<size_t>(rows.first) * static_cast<size_t>(box.width) +
                                        static_cast<size_t>(columns.first)],
                              row_bytes, format,
                              pixels + (box.y + rows.first) * surface->pitch +
                                  (box.x + columns.first) * surface->format->BytesPerPixel,
                              surface->pitch);
        }
        // Scaled ranges exclude their end, and the rectangle is in surface coordinates: columns 10
        // to 30 in a box at x 80 give x 90 and width 20.
        rects[static_cast<size_t>(i)] = {box.x + columns.first, box.y + rows.first, columns.end - columns.first,
                                         rows.end - rows.first};
    }
    // A whole picture is sent as one rectangle over the full surface, so that the freshly
    // blackened bars go with it.
    const SDL_Rect all{0, 0, surface->w, surface->h};
    const SDL_Rect* sent = whole ? &all : rects.data();
    const int count = whole ? 1 : area.span_count;
    if (target.own) {
        x11_picture_->put(sent, count);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, sent, count);
    }
}

// Keeps the texture between the two scaling passes at whole multiples of the frame. A box of 1000
// x 750 needs 2 times 640 and 3 times 350, so 1280 x 1050; growing to 1200 x 900 keeps the same
// texture.
void SdlDisplay::fit_scaled_texture(int width, int height)
{
    const int wanted_width = FRAME_WIDTH * whole_scale(width, FRAME_WIDTH);
    const int wanted_height = FRAME_HEIGHT * whole_scale(height, FRAME_HEIGHT);
    if (scaled_ != nullptr && wanted_width == scaled_width_ && wanted_height == scaled_height_) {
        return;
    }
    if (scaled_ != nullptr) {
        SDL_DestroyTexture(scaled_);
        // Cleared at once because the steps below can end without a new texture, and null tells
        // present_with_renderer to do without one.
        scaled_ = nullptr;
    }
    if (!SDL_RenderTargetSupported(renderer_)) {
        return;
    }
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, wanted_width, wanted_height);
    if (scaled_ != nullptr) {
        // Linear, for the pass that filters the enlarged picture down to the box.
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        scaled_width_ = wanted_width;
        scaled_height_ = wanted_height;
    }
}

// Takes no changed area: SDL does not promise that the last frame's contents survive a
// presentation, so the bars and the picture are drawn anew each time.
void SdlDisplay::present_with_renderer()
{
    SDL_UpdateTexture(picture_, nullptr, shown_.data(), FRAME_WIDTH * static_cast<int>(sizeof(uint32_t)));
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    const Letterbox box = fit_letterbox(output_width, output_height);
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    fit_scaled_texture(box.width, box.height);

    // Without an intermediate texture the picture goes to the box in one step, with picture_'s
    // nearest scaling.
    SDL_Texture* shown_texture = picture_;
    if (scaled_ != nullptr) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        // Back to the window before the clear; otherwise the clear and the final copy would land
        // in scaled_.
        SDL_SetRenderTarget(renderer_, nullptr);
        shown_texture = scaled_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown_texture, nullptr, &target);
    SDL_RenderPresent(renderer_);
}
