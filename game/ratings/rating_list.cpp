/*
 * Draws the rating list on the text screen page by page and runs the two key loops over it, one
 * for choosing a player and one for browsing. Both loops keep the index of the page's first entry,
 * which page_after moves by whole pages, so it stays a multiple of 60. The choosing loop also
 * keeps a cursor counted from that first entry, and the chosen entry is their sum. Drawing a page
 * wipes the screen, cursor included; the cursor is then laid over the names by changing attributes
 * alone.
 */
#include "game/ratings/rating_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "common/bios_keys.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "game/ratings/name_entry.h"
#include "game/ratings/rating_print.h"
#include "game/ratings/rating_screen.h"

namespace {

constexpr int TITLE_COLUMN = 31;
constexpr int TITLE_WIDTH = 17;
// Both help texts fill exactly these 51 cells, columns 15 to 65.
constexpr int HELP_WIDTH = 51;

// An entry's cells from its base column: the number right-aligned in three cells and a point, the
// name, and the rating right-aligned to the last cell.
constexpr int FIRST_ROW = 2;
constexpr int FIRST_COLUMN = 2;
// Cells 0 to 22 of a column are used and cell 23 stays blank, so the three columns start at 2, 26
// and 50.
constexpr int COLUMN_WIDTH = 24;
constexpr int NUMBER_CELLS = 3;
constexpr int NAME_COLUMN = 4;
constexpr int RATING_LAST_COLUMN = 22;
// Five cells hold every rating but those below -9999, whose sign takes the cell before them.
constexpr int RATING_CELLS = 6;


struct EntryPlace {
    int column;
    int row;
};

// Entries run down a column before going on to the next: offset 45 is 45 / 20 = 2 columns across
// and 45 % 20 = 5 rows down, which is column 50, row 7.
EntryPlace entry_place(int offset_on_page)
{
    return {FIRST_COLUMN + COLUMN_WIDTH * (offset_on_page / LIST_COLUMN_ENTRIES),
            FIRST_ROW + offset_on_page % LIST_COLUMN_ENTRIES};
}

// With 130 entries the page from 120 has min(180, 130) - 120 = 10. An empty list gives 0, so the
// loops over a page do nothing.
int entries_on_page(const RatingList& list, int first)
{
    return std::min(first + LIST_PAGE_ENTRIES, static_cast<int>(list.entry_count)) - first;
}

// Right-aligned so that its last character is in last_column; the cells to its left keep what
// they have, the blank of the cleared box.
void put_right_aligned(int last_column, int row, std::string_view text, size_t cells)
{
    // A text too long for its cells loses its front and keeps its last characters, so it cannot
    // run into the field to its left. A rating is never cut: -32768 has just six characters.
    if (text.size() > cells) {
        text.remove_prefix(text.size() - cells);
    }
    write_text_characters(last_column + 1 - static_cast<int>(text.size()), row, text);
}

void draw_entry(const RatingList& list, int index, int first)
{
    const EntryPlace place = entry_place(index - first);
    put_right_aligned(place.column + NUMBER_CELLS - 1, place.row, std::to_string(index + 1), NUMBER_CELLS);
    put_text_character(place.column + NUMBER_CELLS, place.row, '.');
    // The name may fill all 13 bytes with no 0 after it, so its length is given outright and never
    // searched for.
    const char* name = reinterpret_cast<const char*>(entry_bytes(list, index));
    write_text_characters(place.column + NAME_COLUMN, place.row, std::string_view(name, RATING_NAME_SIZE));
    put_right_aligned(place.column + RATING_LAST_COLUMN, place.row, std::to_string(entry_rating(list, index)),
                      RATING_CELLS);
}

// Sets the attribute of every name on the page, not just the one under the cursor; that is how the
// previous cursor position gets its list colour back without being remembered.
void highlight(const RatingList& list, int first, int cursor)
{
    for (int offset = 0; offset < entries_on_page(list, first); ++offset) {
        const EntryPlace place = entry_place(offset);
        const int column = place.column + NAME_COLUMN;
        set_text_attributes(column, column + RATING_NAME_SIZE - 1, place.row, place.row,
                            offset == cursor ? CURSOR_ATTRIBUTE : LIST_ATTRIBUTE);
    }
}

// The cursor and page keys: each moves by its step when an entry is there to move to.
struct Step {
    uint8_t scan;
    int step;
};
constexpr std::array<Step, 4> CURSOR_STEPS = {{
    {SCAN_UP, -1}, {SCAN_DOWN, 1}, {SCAN_LEFT, -LIST_COLUMN_ENTRIES}, {SCAN_RIGHT, LIST_COLUMN_ENTRIES},
}};
constexpr std::array<Step, 2> PAGE_STEPS = {{{SCAN_PAGE_UP, -LIST_PAGE_ENTRIES}, {SCAN_PAGE_DOWN, LIST_PAGE_ENTRIES}}};

// A key that is not in the table gives step 0, which page_after and cursor_after turn into staying
// where they are.
template <size_t N>
int step_of(const std::array<Step, N>& steps, uint8_t scan)
{
    for (const Step& s : steps) {
        if (s.scan == scan) {
            return s.step;
        }
    }
    return 0;
}

// The page that a page key shows, or first itself when there is none that way.
int page_after(const RatingList& list, int first, uint8_t scan)
{
    // With 130 entries, Page Down goes from 60 to 120, but from 120 the next page would start at
    // 180, past the end, so 120 stays.
    const int next = first + step_of(PAGE_STEPS, scan);
    return next >= 0 && next < list.entry_count ? next : first;
}

// The cursor never leaves its page. Down from offset 19 goes to 20, the top of the next column;
// with 130 entries and first at 120, Right from offset 5 would reach entry 145, so the cursor
// stays at 5.
int cursor_after(const RatingList& list, int first, int cursor, uint8_t scan)
{
    const int next = cursor + step_of(CURSOR_STEPS, scan);
    return next >= 0 && next < LIST_PAGE_ENTRIES && first + next < list.entry_count ? next : cursor;
}

}  // namespace

void draw_list_page(const RatingList& list, RatingsMode mode, const char* title, int first)
{
    hide_cursor();
    // The box comes first because it clears every cell; the title is then written over its top
    // edge.
    draw_box(0, 0, TEXT_COLUMNS - 1, TEXT_ROWS - 1, LIST_ATTRIBUTE);
    // Stops at the title's 0 byte or after 17 characters, whichever comes first.
    write_text_characters(TITLE_COLUMN, 0, std::string_view(title, strnlen(title, TITLE_WIDTH)));
    if (mode == RatingsMode::CHOOSE_PLAYER) {
        const std::string help = fixed_text(HELP_LINE, language_of(title));
        write_text_characters(BOTTOM_TEXT_COLUMN, BOTTOM_ROW, help);
        put_text_character(BOTTOM_TEXT_COLUMN + HELP_WIDTH, BOTTOM_ROW, 0);
    }
    for (int index = first; index < first + entries_on_page(list, first); ++index) {
        draw_entry(list, index, first);
    }
}

// Returns a position in the whole list, not on the page. With added set, the new entry is in the
// list passed in, and choose_player still has to store it in the file.
ListChoice choose_from_list(RatingList& list, const char* title)
{
    int first = 0;
    int cursor = 0;
    draw_list_page(list, RatingsMode::CHOOSE_PLAYER, title, first);
    for (;;) {
        // Done on every pass, since a redrawn page comes without a cursor and a cursor key changes
        // nothing on the screen by itself.
        highlight(list, first, cursor);
        const uint16_t key = read_key();
        const uint8_t character = key_character(key);
        const uint8_t scan = key_scan(key);
        if (character == CHAR_ESC) {
            return {-1, false};
        }
        if (character == CHAR_ENTER) {
            // An empty list has nothing to choose.
            if (list.entry_count > 0) {
                return {first + cursor, false};
            }
        } else if (scan == SCAN_F1) {
            const int position = enter_player_name(list);
            if (position >= 0) {
                return {position, true};
            }
            // No player was added: the same page comes back with the cursor where it was.
            draw_list_page(list, RatingsMode::CHOOSE_PLAYER, title, first);
        } else if (scan == SCAN_F2) {
            // Printing may leave its message or prompt on the bottom row, hence the redraw after
            // it.
            print_rating_list(list, title);
            draw_list_page(list, RatingsMode::CHOOSE_PLAYER, title, first);
        } else if (const int page = page_after(list, first, scan); page != first) {
            // The new page may be shorter than the old one, so an old offset such as 45 might have
            // no entry there; 0 always has one.
            first = page;
            cursor = 0;
            draw_list_page(list, RatingsMode::CHOOSE_PLAYER, title, first);
        } else {
            cursor = cursor_after(list, first, cursor, scan);
        }
    }
}

// Has no cursor, and redraws after every key that does not leave, even when the page stays the
// same.
void show_list_screen(const RatingList& list, const char* title)
{
    int first = 0;
    for (;;) {
        draw_list_page(list, RatingsMode::SHOW_LIST, title, first);
        const uint16_t key = read_key();
        const uint8_t character = key_character(key);
        if (character == CHAR_ESC || character == CHAR_SPACE || character == CHAR_ENTER) {
            return;
        }
        first = page_after(list, first, key_scan(key));
    }
}
