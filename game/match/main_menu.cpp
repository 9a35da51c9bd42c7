/*
 * Draws the text-mode menu and runs it from the BIOS keyboard until the player leaves. The fixed
 * parts are drawn by draw_menu, while the two option texts and the highlight are redrawn before
 * each key, so changing gs.sound_on, ms.sight_on or the selection is enough to update the screen.
 * A match or the key definition draws over the menu, so draw_menu runs again after either.
 */
#include "game/match/main_menu.h"

#include <array>
#include <string_view>

#include "common/bios_keys.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/match_start.h"
#include "game/match/match_state.h"
#include "game/match/seats.h"
#include "game/rules/game_state.h"

namespace {

constexpr uint8_t SCREEN_ATTRIBUTE = 0x50;     // black on magenta
constexpr uint8_t BOX_ATTRIBUTE = 0x10;        // black on blue
constexpr uint8_t ITEM_ATTRIBUTE = 0x30;       // black on cyan
constexpr uint8_t SELECTED_ATTRIBUTE = 0x07;   // grey on black
constexpr uint8_t FAREWELL_ATTRIBUTE = 0x07;

constexpr int ITEM_COLUMN = 34;
constexpr int FIRST_ITEM_ROW = 11;
constexpr int ITEM_COUNT = 5;

constexpr int START_GAME = 0;
constexpr int SOUND = 1;
constexpr int SIGHT = 2;
constexpr int DEFINE_KEYS = 3;
constexpr int EXIT = 4;

constexpr std::array<ScreenText, 6> FIXED_TEXTS = {{
    {1, 62, "PAIRFALL ver. 2.1"},
    {2, 62, "Nortvale  Company"},
    {3, 62, "  December 1994  "},
    {FIRST_ITEM_ROW + START_GAME, ITEM_COLUMN, "START GAME"},
    {FIRST_ITEM_ROW + DEFINE_KEYS, ITEM_COLUMN, "DEFINE KEYS"},
    {FIRST_ITEM_ROW + EXIT, ITEM_COLUMN, "EXIT"},
}};
// Indexed by the option's state.
constexpr std::array<std::string_view, 2> SOUND_TEXTS = {"SOUND OFF", "SOUND ON "};
// The space after ON makes both texts nine characters long, so it wipes out the last letter of
// OFF.
constexpr std::array<std::string_view, 2> SIGHT_TEXTS = {"SIGHT OFF", "SIGHT ON "};

void draw_menu()
{
    hide_cursor();
    fill_text_screen(0, SCREEN_ATTRIBUTE);
    set_text_attributes(31, 47, 10, 16, BOX_ATTRIBUTE);
    for (const ScreenText& text : FIXED_TEXTS) {
        write_text_characters(text.column, text.row, text.text);
    }
}

void draw_options_and_highlight(const GameState& gs, const MatchState& ms, int selection)
{
    write_text_characters(ITEM_COLUMN, FIRST_ITEM_ROW + SOUND, SOUND_TEXTS[gs.sound_on]);
    write_text_characters(ITEM_COLUMN, FIRST_ITEM_ROW + SIGHT, SIGHT_TEXTS[ms.sight_on]);
    for (int item = 0; item < ITEM_COUNT; ++item) {
        const int row = FIRST_ITEM_ROW + item;
        set_text_attributes(33, 45, row, row, item == selection ? SELECTED_ATTRIBUTE : ITEM_ATTRIBUTE);
    }
}

}  // namespace

void main_menu(GameState& gs, MatchState& ms)
{
    int selection = START_GAME;
    draw_menu();
    for (;;) {
        draw_options_and_highlight(gs, ms, selection);
        while (!key_available()) {
        }
        gs.menu_key = read_key();
        const uint8_t character = key_character(gs.menu_key);
        const uint8_t scan_code = key_scan(gs.menu_key);
        // An arrow key has no character, while with Num Lock on the keypad's 8 and 2 share the
        // arrows' scan codes but carry one, so both halves are checked.
        if (character == 0 && (scan_code == SCAN_DOWN || scan_code == SCAN_UP)) {
            selection += scan_code == SCAN_DOWN ? 1 : -1;
            // Adding ITEM_COUNT keeps the remainder from going negative: up from item 0 gives (-1
            // + 5) % 5 = 4, and down from item 4 gives 10 % 5 = 0.
            selection = (selection + ITEM_COUNT) % ITEM_COUNT;
            continue;
        }
        // Esc goes on into the switch as if EXIT had been chosen with Enter.
        if (character == CHAR_ESC) {
            selection = EXIT;
        } else if (character != CHAR_ENTER) {
            continue;
        }
        switch (selection) {
        case START_GAME:
            start_match(gs, ms);
            selection = START_GAME;
            draw_menu();
            break;
        case SOUND:
            gs.sound_on = !gs.sound_on;
            break;
        case SIGHT:
            ms.sight_on = !ms.sight_on;
            break;
        case DEFINE_KEYS:
            // wait_new_key is fed by the handler through key_slot_1, so it is installed only for
            // the definition; the menu itself reads the BIOS keyboard.
            install_keyboard_handler(gs);
            seats().define_keys(gs);
            remove_keyboard_handler();
            draw_menu();
            break;
        case EXIT:
            fill_text_screen(0, FAREWELL_ATTRIBUTE);
            return;
        }
    }
}
