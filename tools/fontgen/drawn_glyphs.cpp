#include "tools/fontgen/drawn_glyphs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum Weight : uint8_t { NONE = 0, SINGLE = 1, DOUBLE = 2 };

// A box drawing character is the weights of its four arms.
struct BoxCharacter {
    char32_t character;
    Weight up, down, left, right;
};

constexpr BoxCharacter BOX_CHARACTERS[] = {
    {U'─', NONE, NONE, SINGLE, SINGLE},     {U'│', SINGLE, SINGLE, NONE, NONE},
    {U'┌', NONE, SINGLE, NONE, SINGLE},     {U'┐', NONE, SINGLE, SINGLE, NONE},
    {U'└', SINGLE, NONE, NONE, SINGLE},     {U'┘', SINGLE, NONE, SINGLE, NONE},
    {U'├', SINGLE, SINGLE, NONE, SINGLE},   {U'┤', SINGLE, SINGLE, SINGLE, NONE},
    {U'┬', NONE, SINGLE, SINGLE, SINGLE},   {U'┴', SINGLE, NONE, SINGLE, SINGLE},
    {U'┼', SINGLE, SINGLE, SINGLE, SINGLE},
    {U'═', NONE, NONE, DOUBLE, DOUBLE},     {U'║', DOUBLE, DOUBLE, NONE, NONE},
    {U'╒', NONE, SINGLE, NONE, DOUBLE},     {U'╓', NONE, DOUBLE, NONE, SINGLE},
    {U'╔', NONE, DOUBLE, NONE, DOUBLE},     {U'╕', NONE, SINGLE, DOUBLE, NONE},
    {U'╖', NONE, DOUBLE, SINGLE, NONE},     {U'╗', NONE, DOUBLE, DOUBLE, NONE},
    {U'╘', SINGLE, NONE, NONE, DOUBLE},     {U'╙', DOUBLE, NONE, NONE, SINGLE},
    {U'╚', DOUBLE, NONE, NONE, DOUBLE},     {U'╛', SINGLE, NONE, DOUBLE, NONE},
    {U'╜', DOUBLE, NONE, SINGLE, NONE},     {U'╝', DOUBLE, NONE, DOUBLE, NONE},
    {U'╞', SINGLE, SINGLE, NONE, DOUBLE},   {U'╟', DOUBLE, DOUBLE, NONE, SINGLE},
    {U'╠', DOUBLE, DOUBLE, NONE, DOUBLE},   {U'╡', SINGLE, SINGLE, DOUBLE, NONE},
    {U'╢', DOUBLE, DOUBLE, SINGLE, NONE},   {U'╣', DOUBLE, DOUBLE, DOUBLE, NONE},
    {U'╤', NONE, SINGLE, DOUBLE, DOUBLE},   {U'╥', NONE, DOUBLE, SINGLE, SINGLE},
    {U'╦', NONE, DOUBLE, DOUBLE, DOUBLE},   {U'╧', SINGLE, NONE, DOUBLE, DOUBLE},
    {U'╨', DOUBLE, NONE, SINGLE, SINGLE},   {U'╩', DOUBLE, NONE, DOUBLE, DOUBLE},
    {U'╪', SINGLE, SINGLE, DOUBLE, DOUBLE}, {U'╫', DOUBLE, DOUBLE, SINGLE, SINGLE},
    {U'╬', DOUBLE, DOUBLE, DOUBLE, DOUBLE},
};

// Where the VGA fonts put their lines, whatever the height: a vertical line is two pixels wide, a
// single one in columns 3-4, a double one in 2-3 and 5-6; a horizontal line is one pixel high, a
// single one in row 7, a double one in rows 5 and 7. A double line keeps the gap between its two
// lines open up to the middle of the cell (column 4, row 6), which is how its corners turn.
struct Band {
    int first, last, line_width;
};
constexpr std::array<Band, 3> VERTICAL_LINES = {{{4, 4, 1}, {3, 4, 2}, {2, 6, 2}}};
constexpr std::array<Band, 3> HORIZONTAL_LINES = {{{7, 7, 1}, {7, 7, 1}, {5, 7, 1}}};
constexpr int GAP_COLUMN = 4;
constexpr int GAP_ROW = 6;
constexpr int LAST_COLUMN = 7;

struct Span {
    int first, last;
};

void paint(uint8_t* rows, Span lines, Span columns, bool on)
{
    uint8_t mask = 0;
    for (int x = columns.first; x <= columns.last; ++x) {
        mask |= static_cast<uint8_t>(0x80 >> x);
    }
    for (int y = lines.first; y <= lines.last; ++y) {
        rows[y] = on ? (rows[y] | mask) : (rows[y] & ~mask);
    }
}

// How far an arm reaches towards the other side: through the cell when the opposite arm is there
// too; to the near line of a double line that runs on across it, for a single arm (a tee of a
// single line onto a double one stops at the double line's outer side); else across the lines it
// meets, so that corners close.
Span arm_reach(bool from_start, Weight weight, Weight opposite, Weight across_a, Weight across_b,
               const Band& across, int last)
{
    if (opposite != NONE) {
        return {0, last};
    }
    const bool stops_at_near_line = weight == SINGLE && across_a == DOUBLE && across_b == DOUBLE;
    if (from_start) {
        return {0, stops_at_near_line ? across.first + across.line_width - 1 : across.last};
    }
    return {stops_at_near_line ? across.last - across.line_width + 1 : across.first, last};
}

void draw_box(const BoxCharacter& box, int height, uint8_t* rows)
{
    const int last_row = height - 1;
    const Band& vertical = VERTICAL_LINES[std::max(box.up, box.down)];
    const Band& horizontal = HORIZONTAL_LINES[std::max(box.left, box.right)];
    const Span left = arm_reach(true, box.left, box.right, box.up, box.down, vertical, LAST_COLUMN);
    const Span right = arm_reach(false, box.right, box.left, box.up, box.down, vertical, LAST_COLUMN);
    const Span up = arm_reach(true, box.up, box.down, box.left, box.right, horizontal, last_row);
    const Span down = arm_reach(false, box.down, box.up, box.left, box.right, horizontal, last_row);

    // A double arm is a solid band with its gap cut out afterwards, so that the gaps of all double
    // arms open into each other; single arms come last and cross those gaps.
    const Band& double_rows = HORIZONTAL_LINES[DOUBLE];
    const Band& double_columns = VERTICAL_LINES[DOUBLE];
    if (box.left == DOUBLE) paint(rows, {double_rows.first, double_rows.last}, left, true);
    if (box.right == DOUBLE) paint(rows, {double_rows.first, double_rows.last}, right, true);
    if (box.up == DOUBLE) paint(rows, up, {double_columns.first, double_columns.last}, true);
    if (box.down == DOUBLE) paint(rows, down, {double_columns.first, double_columns.last}, true);
    if (box.left == DOUBLE) paint(rows, {GAP_ROW, GAP_ROW}, {0, GAP_COLUMN}, false);
    if (box.right == DOUBLE) paint(rows, {GAP_ROW, GAP_ROW}, {GAP_COLUMN, LAST_COLUMN}, false);
    if (box.up == DOUBLE) paint(rows, {0, GAP_ROW}, {GAP_COLUMN, GAP_COLUMN}, false);
    if (box.down == DOUBLE) paint(rows, {GAP_ROW, last_row}, {GAP_COLUMN, GAP_COLUMN}, false);

    const Band& single_row = HORIZONTAL_LINES[SINGLE];
    const Band& single_columns = VERTICAL_LINES[SINGLE];
    if (box.left == SINGLE) paint(rows, {single_row.first, single_row.last}, left, true);
    if (box.right == SINGLE) paint(rows, {single_row.first, single_row.last}, right, true);
    if (box.up == SINGLE) paint(rows, up, {single_columns.first, single_columns.last}, true);
    if (box.down == SINGLE) paint(rows, down, {single_columns.first, single_columns.last}, true);
}

// Block characters: a pattern of two alternating rows over the whole cell or one half of it.
enum class Part : uint8_t { WHOLE, UPPER_HALF, LOWER_HALF };
struct BlockCharacter {
    char32_t character;
    uint8_t even_row, odd_row;
    Part part;
};
constexpr BlockCharacter BLOCK_CHARACTERS[] = {
    {U'░', 0x11, 0x44, Part::WHOLE},      {U'▒', 0x55, 0xAA, Part::WHOLE},
    {U'▓', 0xDD, 0x77, Part::WHOLE},      {U'█', 0xFF, 0xFF, Part::WHOLE},
    {U'▌', 0xF0, 0xF0, Part::WHOLE},      {U'▐', 0x0F, 0x0F, Part::WHOLE},
    {U'▀', 0xFF, 0xFF, Part::UPPER_HALF}, {U'▄', 0xFF, 0xFF, Part::LOWER_HALF},
};

void draw_block(const BlockCharacter& block, int height, uint8_t* rows)
{
    const int half = height / 2;
    for (int y = 0; y < height; ++y) {
        const bool inside = block.part == Part::WHOLE || (block.part == Part::UPPER_HALF) == (y < half);
        rows[y] = inside ? (y % 2 == 0 ? block.even_row : block.odd_row) : 0;
    }
}

constexpr int TRIANGLE_HEIGHT = 14;
struct Triangle {
    char32_t character;
    std::array<uint8_t, TRIANGLE_HEIGHT> rows;
};
constexpr Triangle TRIANGLES[] = {
    {U'►', {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00}},
    {U'◄', {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00}},
    {U'▲', {0x00, 0x00, 0x00, 0x10, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0x00, 0x00, 0x00}},
    {U'▼', {0x00, 0x00, 0x00, 0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x10, 0x00, 0x00, 0x00}},
};

}   // namespace

bool draw_glyph(char32_t character, int height, uint8_t* rows)
{
    for (const BoxCharacter& box : BOX_CHARACTERS) {
        if (box.character == character) {
            std::memset(rows, 0, height);
            draw_box(box, height, rows);
            return true;
        }
    }
    for (const BlockCharacter& block : BLOCK_CHARACTERS) {
        if (block.character == character) {
            draw_block(block, height, rows);
            return true;
        }
    }
    for (const Triangle& triangle : TRIANGLES) {
        if (triangle.character == character && height == TRIANGLE_HEIGHT) {
            std::copy(triangle.rows.begin(), triangle.rows.end(), rows);
            return true;
        }
    }
    return false;
}
