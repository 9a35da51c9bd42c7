/*
 * Runs the editor's main menu in text mode until the user leaves the program. The loop highlights
 * the selected item, waits for a key and either moves the selection or carries the item out.
 * Editing, copying and deleting ask for level numbers and work on the level set in the shared
 * editor state; that set is written to disk only by the saving exit. After an action that does not
 * end the program, the whole screen is drawn again.
 */
#include "editor/editor_menu.h"

#include <array>

#include "common/system_services.h"
#include "common/video_services.h"
#include "common/bios_keys.h"
#include "editor/editor_state.h"
#include "editor/grid_editor.h"
#include "editor/number_dialog.h"
#include "common/text_cells.h"

namespace {

// The values serve as positions in ITEMS and as state.selected, so the order here, the table's
// order and ITEM_COUNT must change together.
enum class MenuItem : uint8_t { EDIT = 0, COPY = 1, DELETE = 2, EXIT_WITH_SAVE = 3, EXIT_WITHOUT_SAVE = 4 };
constexpr int ITEM_COUNT = 5;

constexpr uint8_t SCREEN_ATTRIBUTE = 0x50;      // black on magenta
constexpr uint8_t BOX_ATTRIBUTE = 0x10;         // black on blue
constexpr uint8_t ITEM_ATTRIBUTE = 0x30;        // black on cyan
constexpr uint8_t SELECTED_ATTRIBUTE = 0x07;    // light grey on black
constexpr uint8_t NOTICE_ATTRIBUTE = 0x5F;      // white on magenta
constexpr uint8_t CLEARED_ATTRIBUTE = 0x07;

constexpr ScreenText TITLE = {1, 34, "LEVEL EDITOR"};
constexpr std::array<ScreenText, ITEM_COUNT> ITEMS = {{
    {10, 32, "EDIT LEVEL"},
    {11, 32, "COPY LEVEL"},
    {12, 32, "DELETE LEVEL"},
    {13, 32, "EXIT WITH SAVE"},
    {14, 32, "EXIT WITHOUT SAVE"},
}};
// Must equal the row of the first entry in ITEMS, whose rows follow one another without gaps,
// since highlighting computes rows from it.
constexpr int FIRST_ITEM_ROW = 10;
// One column wider on each side than the longest item, which fills columns 32 to 48.
constexpr int HIGHLIGHT_FIRST_COLUMN = 31;
constexpr int HIGHLIGHT_LAST_COLUMN = 49;

// What the user must know before he saves: the file will not come back as it was. By file status.
constexpr std::array<ScreenText, 5> FILE_NOTICES = {{
    {18, 0, ""},
    {18, 0, ""},
    {18, 7, "level.dat HOLDS MORE THAN 99 LEVELS: ONLY THE FIRST 99 WILL BE SAVED"},
    {18, 13, "level.dat COULD NOT BE READ WHOLE: SAVING REPLACES IT"},
    {18, 10, "level.dat IS A DIRECTORY: NOTHING CAN BE SAVED IN ITS PLACE"},
}};
// The file status indexes the table directly, so a status added at the end without a notice stops
// the build.
static_assert(FILE_NOTICES.size() == static_cast<size_t>(LevelFileStatus::DIRECTORY) + 1);
constexpr ScreenText SAVE_FAILED_NOTICE = {20, 18, "level.dat COULD NOT BE SAVED: IT IS UNCHANGED"};

void draw_menu_screen(const EditorState& state)
{
    fill_text_screen(0, SCREEN_ATTRIBUTE);
    write_text(TITLE);
    fill_text_cells(29, 51, 9, 15, 0, BOX_ATTRIBUTE);
    for (const ScreenText& item : ITEMS) {
        // Only characters are written; the items keep the box's colours until highlight sets
        // theirs, so it has to run after each redraw.
        write_text(item);
    }
    write_text(FILE_NOTICES[static_cast<size_t>(state.file_status)], NOTICE_ATTRIBUTE);
    if (state.save_failed) {
        write_text(SAVE_FAILED_NOTICE, NOTICE_ATTRIBUTE);
    }
}

void highlight(int selected)
{
    hide_cursor();
    // Every item is coloured again, which also takes the highlight off the one selected before.
    for (int item = 0; item < ITEM_COUNT; ++item) {
        const int row = FIRST_ITEM_ROW + item;
        set_text_attributes(HIGHLIGHT_FIRST_COLUMN, HIGHLIGHT_LAST_COLUMN, row, row,
                            item == selected ? SELECTED_ATTRIBUTE : ITEM_ATTRIBUTE);
    }
}

void edit_item(EditorState& state)
{
    LevelSet& levels = state.levels;
    const int k = choose_number(numbers_to_append(levels), "EDIT LEVEL");
    // A negative number means no level was chosen.
    if (k < 0) {
        return;
    }
    // Numbers count from 0, so with three levels the number 3 means a new one. It is appended
    // before editing starts, so that the editor has a level to open; if that fails, nothing is
    // edited.
    if (k == levels.level_count && !append_level(levels)) {
        return;
    }
    edit_level(state, k);
    flush_keyboard_dos();
}

// An empty set has nothing to copy or delete, so neither dialog opens.
void copy_item(LevelSet& levels)
{
    if (levels.level_count == 0) {
        return;
    }
    const int from = choose_number(levels.level_count, "COPY FROM");
    if (from < 0) {
        return;
    }
    // Uses the same range as editing, so a copy can also go to the place after the last level.
    const int to = choose_number(numbers_to_append(levels), "COPY TO");
    if (to >= 0) {
        copy_level(levels, from, to);
    }
}

void delete_item(LevelSet& levels)
{
    if (levels.level_count == 0) {
        return;
    }
    const int index = choose_number(levels.level_count, "DELETE LEVEL");
    if (index >= 0) {
        delete_level(levels, index);
    }
}

void clear_screen() { fill_text_screen(0, CLEARED_ATTRIBUTE); }

// True when the program ends.
bool carry_out(EditorState& state, MenuItem item)
{
    switch (item) {
    case MenuItem::EDIT:
        edit_item(state);
        break;
    case MenuItem::COPY:
        copy_item(state.levels);
        break;
    case MenuItem::DELETE:
        delete_item(state.levels);
        break;
    case MenuItem::EXIT_WITH_SAVE:
        // A failed save must not look like a saved one: the user stays with his changes.
        if (!write_level_set(state.levels)) {
            // Leaves the switch rather than returning, so the redraw below shows the failure
            // notice.
            state.save_failed = true;
            break;
        }
        clear_screen();
        return true;
    case MenuItem::EXIT_WITHOUT_SAVE:
        clear_screen();
        return true;
    }
    // Reached by every case that breaks; the two exits return earlier and leave the screen
    // cleared.
    draw_menu_screen(state);
    return false;
}

}  // namespace

void editor_menu(EditorState& state)
{
    draw_menu_screen(state);
    for (;;) {
        highlight(state.selected);
        // Drops keys typed ahead, so that a leftover Enter cannot start an item the user has not
        // seen highlighted.
        flush_keyboard_dos();
        const uint16_t key = read_key();
        const uint8_t character = key_character(key);
        if (is_extended(key) && key_scan(key) == SCAN_DOWN) {
            state.selected = (state.selected + 1) % ITEM_COUNT;
        } else if (is_extended(key) && key_scan(key) == SCAN_UP) {
            // Adding ITEM_COUNT keeps the remainder from going negative: from item 0, (0 + 5 - 1)
            // % 5 is 4, the last item.
            state.selected = (state.selected + ITEM_COUNT - 1) % ITEM_COUNT;
        } else if (character == CHAR_ESC) {
            // Esc only moves the selection; the user still has to press Enter to save and leave.
            state.selected = static_cast<int>(MenuItem::EXIT_WITH_SAVE);
        } else if (character == CHAR_ENTER && carry_out(state, static_cast<MenuItem>(state.selected))) {
            // The item was carried out in the condition above; a false result falls through to the
            // next turn of the loop.
            return;
        }
    }
}
