/*
 * Gives the rule tests a working game state and screen, and independent expectations to compare
 * them with. SetUp boots the machine, loads made-up glyphs and digits and empties both wells;
 * helpers then turn strings into squares and back. The expected colours of digits and cells are
 * computed here pixel by pixel, so expect_screen_shows_well can hold the screen against the stored
 * well without trusting the game's drawing. The tests share gs, the well grid and the screen
 * through these helpers.
 */
#include "tests/rules/game_fixture.h"

#include <array>
#include <map>

#include "common/screen.h"
#include "common/video_services.h"
#include "common/well_cell.h"
#include "game/rules/pieces.h"
#include "game/rules/well_grid.h"

namespace {

// Rows top to bottom, bit 2 the leftmost pixel.
const std::map<char, std::array<uint8_t, 5>> TINY_FONT = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {':', {0, 2, 0, 2, 0}},
};

// Background uses plane 0 alone and ink planes 1 to 3, so between them they exercise all four
// planes.
constexpr uint8_t DIGIT_BACKGROUND = 1;
constexpr uint8_t DIGIT_INK = 14;

// Is pixel (x, y) of a 16 x 16 digit picture ink? The 3 x 5 digit scaled 4 x 3, from x 2, y 0.
bool digit_ink(int digit, int x, int y)
{
    const int fx = (x - 2) / 4;
    const int fy = y / 3;
    if (x < 2 || fx > 2 || fy > 4) {
        return false;
    }
    return (TINY_FONT.at(static_cast<char>('0' + digit))[fy] >> (2 - fx)) & 1;
}

// One character stands for one cell, so a well row reads as a ten-character string: 12 becomes
// 'c', and BONUS_FIRST + 2 becomes 'C'. Colour 7 is written as '#'.
char cell_char(uint8_t value)
{
    if (value == 0) {
        return '.';
    }
    if (value >= BONUS_FIRST) {
        return static_cast<char>('A' + value - BONUS_FIRST);
    }
    if (value == 7) {
        return '#';
    }
    return value < 10 ? static_cast<char>('0' + value) : static_cast<char>('a' + value - 10);
}

// Reverses cell_char for the colours up to 15 and the bonus letters A to H. Both '7' and '#' are
// accepted for colour 7, but well_text gives back '#', so expected strings have to use that.
uint8_t cell_value(char c)
{
    if (c == '.') {
        return 0;
    }
    if (c == '#' || c == '7') {
        return 7;
    }
    if (c >= 'A' && c <= 'H') {
        return static_cast<uint8_t>(BONUS_FIRST + c - 'A');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(10 + c - 'a');
    }
    return static_cast<uint8_t>(c - '0');
}

}  // namespace

void fill_test_glyphs(GameState& gs)
{
    for (const auto& [character, rows] : TINY_FONT) {
        uint8_t* glyph = gs.glyph_buffer.data() + static_cast<uint8_t>(character) * 14;
        for (int y = 0; y < 10; ++y) {
            uint8_t byte = 0;
            for (int x = 0; x < 6; ++x) {
                if ((rows[y / 2] >> (2 - x / 2)) & 1) {
                    byte |= static_cast<uint8_t>(0x40 >> x);
                }
            }
            glyph[2 + y] = byte;
        }
    }
}

std::vector<uint8_t> test_digit_colours(int digit)
{
    std::vector<uint8_t> colours;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            colours.push_back(digit_ink(digit, x, y) ? DIGIT_INK : DIGIT_BACKGROUND);
        }
    }
    return colours;
}

void fill_test_digits(GameState& gs)
{
    for (int digit = 0; digit < 10; ++digit) {
        const std::vector<uint8_t> colours = test_digit_colours(digit);
        uint8_t* picture = gs.picture_buffer.data() + digit * 128;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                for (int plane = 0; plane < 4; ++plane) {
                    if ((colours[y * 16 + x] >> plane) & 1) {
                        // A line is 8 bytes: four plane bytes for the left half, then four for the
                        // right. Pixel (9, 1) therefore goes to bytes 12 to 15, bit 0x40. Bits are
                        // only added, so the picture has to be zero beforehand.
                        picture[y * 8 + (x / 8) * 4 + plane] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    }
                }
            }
        }
    }
}

// Advances the caller's state and scales the upper 15-bit draw to 0..n-1, multiplying before
// dividing to keep the fraction. From state 1 the second draw is 18467, which gives 5 for n = 10.
int expected_below(uint32_t& state, int n)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF) * n / 32768;
}

void place_piece(GameState& gs, int player, uint8_t shape, uint8_t rotation, int column, int row)
{
    // The offsets are relative to the pivot, and the cells are stored in the well as well as
    // drawn, unlike a bomb's.
    for (const CellOffset& offset : SHAPE_CELLS[shape][rotation]) {
        draw_cell(gs, player, column + offset.column, row + offset.row, SHAPE_COLOURS[shape]);
    }
    gs.shape[player] = shape;
    gs.rotation[player] = rotation;
    gs.piece_column[player] = static_cast<int16_t>(column);
    gs.piece_row[player] = static_cast<int16_t>(row);
}

std::vector<std::string> rows(std::vector<std::string> top, const std::vector<std::string>& bottom)
{
    // Fills the gap between top and bottom with empty rows: two top rows and one bottom row get 21
    // between them. A top that is too long is cut; bottom must not exceed VISIBLE_ROWS, or the
    // unsigned subtraction wraps.
    top.resize(VISIBLE_ROWS - bottom.size(), "..........");
    top.insert(top.end(), bottom.begin(), bottom.end());
    return top;
}

void GameTest::SetUp()
{
    boot_machine(backend);
    // Graphics mode has to be set before clear_wells, which draws on the screen.
    set_video_mode(MODE_GRAPHICS);
    fill_test_glyphs(gs);
    fill_test_digits(gs);
    clear_wells();
}

// Resets squares, screen cells and floor, but not pieces, bombs, ticks or the random state; a test
// that loops has to set those again.
void GameTest::clear_wells()
{
    for (int player = 0; player < 2; ++player) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            for (int row = 0; row < VISIBLE_ROWS; ++row) {
                draw_cell(gs, player, column, row, 0);
            }
            gs.wells.at(player, column, FLOOR_ROW) = FLOOR_VALUE;
        }
    }
}

void GameTest::fill_well(int player, const std::vector<std::string>& rows)
{
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            // Rows not given are emptied. A given row must have ten characters, as they are read
            // by index.
            const uint8_t value = row < static_cast<int>(rows.size()) ? cell_value(rows[row][column]) : 0;
            draw_cell(gs, player, column, row, 0);
            draw_cell(gs, player, column, row, value);
        }
    }
}

std::vector<std::string> GameTest::well_text(int player) const
{
    std::vector<std::string> rows;
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        std::string text;
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            text += cell_char(gs.wells.at(player, column, row));
        }
        rows.push_back(text);
    }
    return rows;
}

CellSet GameTest::occupied_cells(int player) const
{
    CellSet cells;
    for (int column = 0; column < WELL_COLUMNS; ++column) {
        for (int row = 0; row < VISIBLE_ROWS; ++row) {
            if (gs.wells.at(player, column, row) != 0) {
                cells.insert({column, row});
            }
        }
    }
    return cells;
}

std::vector<uint8_t> GameTest::cell_colours(int32_t origin, int column, int row) const
{
    // The origin is a byte offset: the remainder by 80 gives the byte column, 8 pixels each, and
    // the quotient gives the line.
    const int x0 = (origin % 80) * 8 + column * 16;
    const int y0 = (origin / 80) + row * 14;
    std::vector<uint8_t> colours;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 16; ++x) {
            colours.push_back(pixel(x0 + x, y0 + y));
        }
    }
    return colours;
}

std::vector<uint8_t> GameTest::expected_cell_colours(uint8_t value)
{
    std::vector<uint8_t> colours;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = y >= 1 && y <= 12 && x >= 1 && x <= 14;
            if (value == 0) {
                colours.push_back(0);
            } else if (value < BONUS_FIRST) {
                // Only the low four bits are planes; none at all shows white.
                colours.push_back(inside ? ((value & 15) != 0 ? value & 15 : 15) : 0);
            } else {
                static constexpr uint8_t NO_SPRITE[28] = {};
                const int kind = value - BONUS_FIRST;
                const uint8_t* sprite = kind < BONUS_KIND_COUNT ? BONUS_SPRITES[kind] : NO_SPRITE;
                const uint8_t byte = x < 8 ? sprite[y] : sprite[14 + y];
                const bool ink = (byte >> (7 - x % 8)) & 1;
                // The blue tile skips x 0 and x 8, leaving two halves 7 pixels wide. Ink adds 14
                // to the tile's 1, giving white on it and yellow beside it.
                const bool tile = y >= 1 && y <= 12 && x % 8 != 0;
                colours.push_back(static_cast<uint8_t>(ink ? (tile ? 15 : 14) : (tile ? 1 : 0)));
            }
        }
    }
    return colours;
}

void GameTest::expect_screen_shows_well(int player) const
{
    for (int row = 0; row < VISIBLE_ROWS; ++row) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            // A mismatch ends this helper at the first wrong cell, but the calling test goes on.
            ASSERT_EQ(cell_colours(gs.well_origin[player], column, row),
                      expected_cell_colours(gs.wells.at(player, column, row)))
                << "player " << player << " cell " << column << "," << row;
        }
    }
}

// Works in whole bytes, so x0 and width have to be multiples of 8. Clearing all planes first keeps
// old colour bits from mixing with the new ones.
void GameTest::paint(int x0, int y0, int width, int height, uint8_t colour)
{
    for (int y = y0; y < y0 + height; ++y) {
        for (int byte = x0 / 8; byte < (x0 + width) / 8; ++byte) {
            select_planes(ALL_PLANES);
            put_screen_byte(y * 80 + byte, 0);
            select_planes(colour);
            put_screen_byte(y * 80 + byte, 0xFF);
        }
    }
}
