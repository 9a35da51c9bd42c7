/*
 * Draws the adapter's state as one 640 x 350 picture and tells a display when that picture is due
 * to change. The palette is worked out first, then the screen that the mode selects fills the
 * buffer, and the pointer goes on last because it overwrites pixels. The blink functions and
 * FrameWatch use the same elapsed time and period constants as the text drawing, so their phases
 * end where the drawing switches.
 */
#include "platform/video/frame.h"

#include <array>
#include <cstring>

#include "platform/video/display_font.h"

namespace {

// The EGA shows 350 lines at 60 frames a second and derives its blinking from the frame count:
// blinking characters change every 32 frames, the cursor every 16.
constexpr uint64_t EGA_FRAME_NS = 1'000'000'000 / 60;
constexpr uint64_t CHARACTER_BLINK_NS = 32 * EGA_FRAME_NS;
constexpr uint64_t CURSOR_BLINK_NS = 16 * EGA_FRAME_NS;
static_assert(CHARACTER_BLINK_NS > 530'000'000 && CHARACTER_BLINK_NS < 540'000'000);

constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 14;
constexpr int CURSOR_FIRST_LINE = 12;   // the underline cursor fills the cell's last two lines
static_assert(TextScreen::COLUMNS * CELL_WIDTH == FRAME_WIDTH);
static_assert(TextScreen::ROWS * CELL_HEIGHT == FRAME_HEIGHT);
static_assert(PlanarScreen::WIDTH == FRAME_WIDTH && PlanarScreen::LINES == FRAME_HEIGHT);

constexpr uint8_t ATTRIBUTE_BLINK = 0x80;

// The pointer the mouse driver draws: an arrow with its hot spot at the tip, white with a black
// outline so that it shows on every colour.
constexpr int POINTER_WIDTH = 11;
constexpr int POINTER_HEIGHT = 16;
// X is outline, a full stop is fill and a space lets the screen show through. Each row must hold
// POINTER_WIDTH characters, since draw_pointer indexes them without looking for an end.
constexpr std::array<const char*, POINTER_HEIGHT> POINTER = {
    "X          ",
    "XX         ",
    "X.X        ",
    "X..X       ",
    "X...X      ",
    "X....X     ",
    "X.....X    ",
    "X......X   ",
    "X.......X  ",
    "X........X ",
    "X.....XXXXX",
    "X..X..X    ",
    "X.X X..X   ",
    "XX  X..X   ",
    "X    X..X  ",
    "     XXXX  ",
};
constexpr uint32_t POINTER_OUTLINE = 0x000000;
constexpr uint32_t POINTER_FILL = 0xFFFFFF;

using Colours = std::array<uint32_t, 16>;

// Works out the sixteen colours once a frame, so that a pixel costs one table look-up. The
// standard register value 0x14 of colour 6, for example, becomes 0xAA5500.
Colours palette_colours(const Palette& palette)
{
    Colours colours{};
    for (int index = 0; index < 16; ++index) {
        const Rgb rgb = palette.rgb(static_cast<uint8_t>(index));
        colours[index] = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
    }
    return colours;
}

void render_graphics(const PlanarScreen& planar, const Colours& colours, uint32_t* xrgb)
{
    // The call brings the chunky copy up to date with the planes, so the pointer has to be asked
    // for again in each frame.
    const uint8_t* pixels = planar.pixels();
    for (int i = 0; i < FRAME_WIDTH * FRAME_HEIGHT; ++i) {
        xrgb[i] = colours[pixels[i]];   // the chunky copy holds colour indices 0..15 only
    }
}

// The caller keeps first_row and last_row within 0..ROWS - 1: they are not clipped here, and both
// the cell reads and the pixel writes depend on them.
void render_text(const TextScreen& text, const Colours& colours, uint64_t elapsed_ns, int first_row, int last_row,
                 uint32_t* xrgb)
{
    // Even phases show and odd ones hide. At 600 ms the characters are in phase 1 and hidden,
    // while the cursor, with phases half as long, is in phase 2 and shown.
    const bool blinking_shown = (elapsed_ns / CHARACTER_BLINK_NS) % 2 == 0;
    const bool cursor_shown = (elapsed_ns / CURSOR_BLINK_NS) % 2 == 0;
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = 0; column < TextScreen::COLUMNS; ++column) {
            const uint8_t attribute = text.attribute(column, row);
            const uint32_t foreground = colours[attribute & 0x0F];
            // Only three bits, as bit 7 is the blink: attribute 0x9E is blinking colour 14 on
            // colour 1.
            const uint32_t background = colours[(attribute >> 4) & 0x07];
            const bool glyph_shown = !(attribute & ATTRIBUTE_BLINK) || blinking_shown;
            const bool cursor_here =
                cursor_shown && column == text.cursor_column() && row == text.cursor_row();
            const uint8_t* glyph = &DISPLAY_FONT[text.character(column, row) * CELL_HEIGHT];
            uint32_t* cell = xrgb + row * CELL_HEIGHT * FRAME_WIDTH + column * CELL_WIDTH;
            for (int line = 0; line < CELL_HEIGHT; ++line) {
                uint8_t bits = glyph_shown ? glyph[line] : 0;
                // The cursor is applied after the blink, so it shows even where the character is
                // in its hidden phase, and it takes that cell's foreground colour.
                if (cursor_here && line >= CURSOR_FIRST_LINE) {
                    bits = 0xFF;
                }
                uint32_t* out = cell + line * FRAME_WIDTH;
                for (int x = 0; x < CELL_WIDTH; ++x) {
                    out[x] = (bits & (0x80 >> x)) ? foreground : background;
                }
            }
        }
    }
}

// Clips each dot on its own, so a pointer partly beyond the right edge loses those dots instead of
// wrapping onto the next line.
void draw_pointer(int hot_x, int hot_y, uint32_t* xrgb)
{
    for (int y = 0; y < POINTER_HEIGHT; ++y) {
        const int screen_y = hot_y + y;
        if (screen_y < 0 || screen_y >= FRAME_HEIGHT) {
            continue;
        }
        for (int x = 0; x < POINTER_WIDTH; ++x) {
            const int screen_x = hot_x + x;
            const char dot = POINTER[y][x];
            if (screen_x < 0 || screen_x >= FRAME_WIDTH || dot == ' ') {
                continue;
            }
            xrgb[screen_y * FRAME_WIDTH + screen_x] = dot == 'X' ? POINTER_OUTLINE : POINTER_FILL;
        }
    }
}

}   // namespace

void render_frame(const Machine& machine, uint64_t elapsed_ns, uint32_t* xrgb)
{
    const Video& video = machine.video;
    const Colours colours = palette_colours(video.palette);
    if (video.mode == VideoMode::GRAPHICS) {
        render_graphics(video.planar, colours, xrgb);
    } else {
        render_text(video.text, colours, elapsed_ns, 0, TextScreen::ROWS - 1, xrgb);
    }
    if (machine.mouse.pointer_visible()) {
        const Mouse::State state = machine.mouse.peek();
        draw_pointer(state.x, state.y, xrgb);
    }
}

// Here xrgb is the start of the whole picture, not of first_row, and rows outside the range keep
// their pixels.
void render_text_rows(const Machine& machine, uint64_t elapsed_ns, int first_row, int last_row, uint32_t* xrgb)
{
    render_text(machine.video.text, palette_colours(machine.video.palette), elapsed_ns, first_row, last_row, xrgb);
}

namespace {

bool cursor_on_screen(const TextScreen& text)
{
    return text.cursor_column() >= 0 && text.cursor_column() < TextScreen::COLUMNS && text.cursor_row() >= 0 &&
           text.cursor_row() < TextScreen::ROWS;
}

bool blinking_characters(const TextScreen& text)
{
    for (int cell = 0; cell < TextScreen::COLUMNS * TextScreen::ROWS; ++cell) {
        if ((text.memory()[cell * 2 + 1] & ATTRIBUTE_BLINK) != 0) {
            return true;
        }
    }
    return false;
}

// The length of the phases that show on the screen now, 0 when nothing blinks. The cursor's
// phase is the finer one, and the characters change with every second phase of it.
uint64_t blink_period_ns(const Video& video)
{
    if (video.mode == VideoMode::GRAPHICS) {
        return 0;
    }
    if (cursor_on_screen(video.text)) {
        return CURSOR_BLINK_NS;
    }
    return blinking_characters(video.text) ? CHARACTER_BLINK_NS : 0;
}

}  // namespace

uint64_t blink_phase(const Machine& machine, uint64_t elapsed_ns)
{
    const uint64_t period = blink_period_ns(machine.video);
    return period == 0 ? 0 : elapsed_ns / period;
}

// The result is later than elapsed_ns even when that lies exactly on a boundary. With the cursor
// on the screen, 600 ms is in phase 2, so the answer is 3 * 266,666,656 = 799,999,968 ns.
uint64_t next_blink_ns(const Machine& machine, uint64_t elapsed_ns)
{
    const uint64_t period = blink_period_ns(machine.video);
    return period == 0 ? NO_BLINK : (elapsed_ns / period + 1) * period;
}

FrameWatch::Source FrameWatch::source_of(const Machine& machine, uint64_t elapsed_ns)
{
    const Video& video = machine.video;
    const Mouse::State pointer = machine.mouse.peek();
    const uint64_t period = blink_period_ns(video);
    // Filled by position, so the order must stay that of the members in Source; the empty braces
    // are the palette, filled below. The write count is taken as 0 in text mode, so writes to the
    // graphics memory, which is not shown then, cause no redraw.
    Source source{video.mode,
                  period == 0 ? 0 : elapsed_ns / period,
                  {},
                  machine.mouse.pointer_visible(),
                  pointer.x,
                  pointer.y,
                  video.text.cursor_column(),
                  video.text.cursor_row(),
                  video.mode == VideoMode::GRAPHICS ? video.planar.writes() : 0};
    for (int index = 0; index < 16; ++index) {
        source.palette[index] = video.palette.get_register(static_cast<uint8_t>(index));
    }
    return source;
}

bool FrameWatch::differs(const Machine& machine, uint64_t elapsed_ns) const
{
    const TextScreen& text = machine.video.text;
    // The small values are compared first; the 4000 bytes of text are compared only when those
    // agree and the text screen is shown.
    return !remembered_ || !(source_of(machine, elapsed_ns) == source_) ||
           (machine.video.mode == VideoMode::TEXT && std::memcmp(text_.data(), text.memory(), text_.size()) != 0);
}

bool FrameWatch::changed(const Machine& machine, uint64_t elapsed_ns)
{
    if (!differs(machine, elapsed_ns)) {
        return false;
    }
    remembered_ = true;
    source_ = source_of(machine, elapsed_ns);
    std::memcpy(text_.data(), machine.video.text.memory(), text_.size());
    return true;
}
