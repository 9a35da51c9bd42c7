#include "game/rules/counters.h"

#include <array>

#include "common/glyph_text.h"
#include "common/screen.h"
#include "game/rules/game_state.h"
#include "game/rules/pictures.h"

namespace {

constexpr int DIGIT_COLUMNS = 2;
constexpr int DIGIT_LINES = 16;
constexpr int PLANES = 4;
constexpr int32_t SCORE_LINE = 225;
// Byte columns of the units place; place i lies 2i bytes further left.
constexpr std::array<int32_t, 2> SCORE_UNITS_COLUMNS = {35, 53};
constexpr int32_t LEVEL_TENS_OFFSET = screen_offset(352, 13);
constexpr int32_t LEVEL_UNITS_OFFSET = screen_offset(368, 13);
constexpr int NEGATIVE_PLACES = SCORE_PLACES - 1;   // one place is the minus sign's

constexpr uint8_t SPEED_COLOUR = 3;
constexpr char SPEED_CODE_BASE = 58;
constexpr std::array<int32_t, 2> SPEED_OFFSETS = {screen_offset(272, 174), screen_offset(368, 174)};

constexpr std::array<int32_t, 2> SCORE_PANEL_OFFSETS = {screen_offset(192, 205), screen_offset(336, 205)};
constexpr int SCORE_PANEL_COLUMNS = 14;
constexpr int SCORE_PANEL_LINES = 41;
constexpr uint8_t SCORE_PANEL_PLANES = 9;

// The minus sign: a white bar over lines 7..8 of the place, pixels 3..12, on the colour of the "0"
// picture's top-left pixel, so that it stands among the digits on their own background.
constexpr int MINUS_FIRST_LINE = 7;
constexpr int MINUS_LAST_LINE = 8;
constexpr std::array<uint8_t, DIGIT_COLUMNS> MINUS_BAR = {0x1F, 0xF8};

int32_t score_place_offset(int side, int place)
{
    return SCORE_LINE * BYTES_PER_LINE + SCORE_UNITS_COLUMNS[side] - 2 * place;
}

// A rectangle of whole bytes in the score panels' light blue.
void fill_panel_colour(int32_t top_left, int lines, int columns)
{
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < columns; ++column) {
            const int32_t offset = top_left + line * BYTES_PER_LINE + column;
            select_planes(ALL_PLANES);
            put_screen_byte(offset, 0);
            select_planes(SCORE_PANEL_PLANES);
            put_screen_byte(offset, 0xFF);
        }
    }
}

void draw_digit(const GameState& gs, int digit, int32_t offset)
{
    draw_interleaved_picture(gs.picture_buffer.data() + digit * DIGIT_PICTURE_BYTES, DIGIT_COLUMNS, DIGIT_LINES, offset);
}

void draw_minus(const GameState& gs, int32_t offset)
{
    const uint8_t* zero = gs.picture_buffer.data();
    for (int line = 0; line < DIGIT_LINES; ++line) {
        const bool bar = line >= MINUS_FIRST_LINE && line <= MINUS_LAST_LINE;
        for (int column = 0; column < DIGIT_COLUMNS; ++column) {
            for (int plane = 0; plane < PLANES; ++plane) {
                const uint8_t background = (zero[plane] & 0x80) != 0 ? 0xFF : 0x00;
                select_planes(PLANE_MASKS[plane]);
                put_screen_byte(offset + line * BYTES_PER_LINE + column,
                                bar ? static_cast<uint8_t>(background | MINUS_BAR[column]) : background);
            }
        }
    }
}

// What one number puts into one place: a digit, the minus sign, or nothing (the panel shows).
struct PlaceContent {
    enum class Kind : uint8_t { NOTHING = 0, DIGIT = 1, MINUS = 2 } kind;
    int digit;
};

PlaceContent place_content(int32_t value, int place)
{
    const bool negative = value < 0;
    // Widened, so that the most negative 32-bit number has a magnitude too.
    const int64_t magnitude = negative ? -int64_t{value} : int64_t{value};
    int64_t power = 1;
    for (int i = 0; i < place; ++i) {
        power *= 10;
    }
    if (negative) {
        int digits = 1;
        for (int64_t rest = magnitude / 10; rest != 0 && digits < NEGATIVE_PLACES; rest /= 10) {
            ++digits;
        }
        if (place < digits) {
            return {PlaceContent::Kind::DIGIT, static_cast<int>(magnitude / power % 10)};
        }
        return {place == digits ? PlaceContent::Kind::MINUS : PlaceContent::Kind::NOTHING, 0};
    }
    // The lower places are taken off first; a place shows when anything is left of the number.
    const int64_t rest = magnitude - magnitude % power;
    if (place != 0 && rest == 0) {
        return {PlaceContent::Kind::NOTHING, 0};
    }
    return {PlaceContent::Kind::DIGIT, static_cast<int>(rest % (power * 10) / power)};
}

void draw_place(const GameState& gs, int32_t value, int side, int place)
{
    const PlaceContent content = place_content(value, place);
    if (content.kind == PlaceContent::Kind::DIGIT) {
        draw_digit(gs, content.digit, score_place_offset(side, place));
    } else if (content.kind == PlaceContent::Kind::MINUS) {
        draw_minus(gs, score_place_offset(side, place));
    }
}

}  // namespace

void draw_scores(GameState& gs, int32_t left, int32_t right)
{
    for (int place = 0; place < SCORE_PLACES; ++place) {
        draw_place(gs, left, 0, place);
        draw_place(gs, right, 1, place);
    }
}

void draw_level_number(GameState& gs, int level_index)
{
    const int number = level_index + 1;
    // The digit pictures run from 0 to 9: a level file longer than 99 levels shows the last two
    // digits of the number.
    if (level_index >= 9) {
        draw_digit(gs, number / 10 % 10, LEVEL_TENS_OFFSET);
    }
    draw_digit(gs, number % 10, LEVEL_UNITS_OFFSET);
}

void draw_speed(GameState& gs)
{
    for (int player = 0; player < 2; ++player) {
        gs.speed_text[player][0] = static_cast<char>(SPEED_CODE_BASE - gs.fall_ticks[player]);
        gs.speed_text[player][1] = 0;
        draw_text(gs.glyph_buffer.data(), gs.speed_text[player].data(), SPEED_OFFSETS[player], SPEED_COLOUR, 1);
    }
}

void fill_score_panels()
{
    for (const int32_t panel : SCORE_PANEL_OFFSETS) {
        fill_panel_colour(panel, SCORE_PANEL_LINES, SCORE_PANEL_COLUMNS);
    }
}

void clear_score_places()
{
    for (int side = 0; side < 2; ++side) {
        fill_panel_colour(score_place_offset(side, SCORE_PLACES - 1), DIGIT_LINES, SCORE_PLACES * DIGIT_COLUMNS);
    }
}
