/*
 * Fills the key table one entry at a time while a text-mode screen shows which entry is being
 * asked for. define_keys draws the screen once and then sends each index through ask_key, which
 * marks the row, blocks in wait_new_key and swaps the mark for a word. Row and table index go
 * together: index 0 is row 8 and index 9 is row 17.
 */
#include "game/match/key_definition.h"

#include <algorithm>
#include <array>

#include "common/system_services.h"
#include "common/text_cells.h"
#include "game/comforts/key_comforts.h"
#include "game/rules/game_state.h"

namespace {

constexpr uint8_t SCREEN_ATTRIBUTE = 0x50;   // black on magenta
constexpr uint8_t BORDER_ATTRIBUTE = 0x10;   // black on blue
constexpr uint8_t PANEL_ATTRIBUTE = 0x30;    // black on cyan
constexpr uint8_t MARK_ATTRIBUTE = 0xB0;     // black on cyan, blinking
constexpr std::string_view MARK = "\x11";    // a left-pointing triangle
constexpr int FIRST_KEY_ROW = 8;
constexpr int MARK_COLUMN = 49;

// Each entry is row, column, text, while write_text_characters takes the column first.
constexpr std::array<ScreenText, 10> LABELS = {{
    {8, 28, "TO LEAVE OFF PLAY: "},
    {9, 28, "LEFT  PLAYER: LEFT "},
    {13, 28, "RIGHT PLAYER: LEFT "},
    {17, 28, "PAUSE :            "},
    {10, 40, "ROTATE"},
    {14, 40, "ROTATE"},
    {11, 40, " RIGHT"},
    {15, 40, " RIGHT"},
    {12, 40, " DOWN "},
    {16, 40, " DOWN "},
}};

}  // namespace

void wait_new_key(GameState& gs, int index)
{
    gs.key_slot_1 = 0;
    for (;;) {
        // The handler fills the slot from inside this call.
        poll_machine();
        if (gs.key_slot_1 == 0) {
            continue;
        }
        gs.keys[index] = gs.key_slot_1;
        // Only the entries before index are searched, so index 0 takes the first key that comes,
        // and keys left from an earlier definition further down the table do not count as taken.
        if (std::find(gs.keys.begin(), gs.keys.begin() + index, gs.key_slot_1) == gs.keys.begin() + index) {
            return;
        }
        gs.key_slot_1 = 0;
        // A key that arrives meanwhile is looked at in the next round.
        key_refused();
    }
}

void draw_key_screen()
{
    fill_text_screen(0, SCREEN_ATTRIBUTE);
    set_text_attributes(25, 54, 7, 18, BORDER_ATTRIBUTE);
    for (const ScreenText& label : LABELS) {
        write_text_characters(label.column, label.row, label.text);
    }
    set_text_attributes(27, 52, 8, 17, PANEL_ATTRIBUTE);
    key_screen_drawn();
}

void mark_key_row(int index, std::string_view text)
{
    write_text_characters(MARK_COLUMN, FIRST_KEY_ROW + index, text);
}

void ask_key(GameState& gs, int index)
{
    const int row = FIRST_KEY_ROW + index;
    mark_key_row(index, MARK);
    // The whole column goes back to the steady panel colour first, which stops the blinking of the
    // row asked before.
    set_text_attributes(MARK_COLUMN, MARK_COLUMN, FIRST_KEY_ROW, FIRST_KEY_ROW + KEY_COUNT - 1, PANEL_ATTRIBUTE);
    set_text_attributes(MARK_COLUMN, MARK_COLUMN, row, row, MARK_ATTRIBUTE);
    wait_new_key(gs, index);
    mark_key_row(index, "WELL");
    key_chosen(gs.keys[index], row);
}

void define_keys(GameState& gs)
{
    draw_key_screen();
    for (int index = 0; index < KEY_COUNT; ++index) {
        ask_key(gs, index);
    }
    keys_all_chosen(gs);
}
