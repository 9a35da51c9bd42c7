#include "game/comforts/key_comforts.h"

#include "common/system_services.h"
#include "common/text_cells.h"
#include "game/comforts/key_names.h"
#include "game/comforts/saved_keys.h"
#include "game/devices/sound_effects.h"
#include "game/options/options.h"
#include "game/rules/game_state.h"
#include "platform/machine.h"

namespace {

// The names stand in a pane of their own right of the table, in the table's colours: black on
// cyan inside a blue border that joins the table's, the longest name ("Pad 1 R-stick right") one
// column from either edge. When all ten are in, a line in the common border asks for a key.
constexpr int PANE_FIRST_COLUMN = 55;
constexpr int PANE_LAST_COLUMN = 75;
constexpr int BORDER_LAST_COLUMN = 77;
constexpr int PANE_FIRST_ROW = 8;
constexpr int PANE_LAST_ROW = 17;
constexpr int NAME_COLUMN = PANE_FIRST_COLUMN + 1;
constexpr int LONGEST_NAME = PANE_LAST_COLUMN - NAME_COLUMN;
constexpr uint8_t BORDER_ATTRIBUTE = 0x10;    // black on blue
constexpr uint8_t PANE_ATTRIBUTE = 0x30;      // black on cyan
constexpr uint8_t PROMPT_ATTRIBUTE = 0x1F;    // white on blue
constexpr std::string_view PROMPT = "PRESS A KEY";
// Centred under the table and the pane together, which begin at column 25.
constexpr int PROMPT_COLUMN = (25 + BORDER_LAST_COLUMN + 1 - int(PROMPT.size())) / 2;
constexpr int PROMPT_ROW = PANE_LAST_ROW + 1;
// Where the triangle blinked: the last row's "WELL" stays steady while the table is shown.
constexpr int MARK_COLUMN = 49;
constexpr int32_t REFUSED_HZ = 220;
constexpr int32_t REFUSED_TICKS = 2;

// A low note, whether sound is on or not: the player is told at once that the key is taken.
void beep()
{
    Speaker& speaker = machine().speaker;
    const uint8_t port = speaker.read_port_61h();
    speaker.write_port_61h(port | Speaker::GATE_BITS);
    play_note(REFUSED_HZ, REFUSED_TICKS, 0);
    speaker.write_port_61h(port);
}

}  // namespace

void key_refused()
{
    if (options().key_names) {
        beep();
    }
}

void key_screen_drawn()
{
    if (options().key_names) {
        set_text_attributes(PANE_FIRST_COLUMN, BORDER_LAST_COLUMN, PANE_FIRST_ROW - 1, PANE_LAST_ROW + 1,
                            BORDER_ATTRIBUTE);
        set_text_attributes(PANE_FIRST_COLUMN, PANE_LAST_COLUMN, PANE_FIRST_ROW, PANE_LAST_ROW, PANE_ATTRIBUTE);
    }
}

void key_chosen(uint8_t key, int row)
{
    if (options().key_names) {
        write_text_characters(NAME_COLUMN, row, std::string_view(key_name(key)).substr(0, LONGEST_NAME));
    }
}

void keys_all_chosen(GameState& gs)
{
    if (!options().key_names) {
        return;
    }
    set_text_attributes(MARK_COLUMN, MARK_COLUMN, PANE_FIRST_ROW, PANE_LAST_ROW, PANE_ATTRIBUTE);
    write_text_characters(PROMPT_COLUMN, PROMPT_ROW, PROMPT);
    set_text_attributes(PROMPT_COLUMN, PROMPT_COLUMN + int(PROMPT.size()) - 1, PROMPT_ROW, PROMPT_ROW,
                        PROMPT_ATTRIBUTE);
    gs.key_slot_1 = 0;
    while (gs.key_slot_1 == 0) {
        // The handler fills the slot from inside this call.
        poll_machine();
    }
    gs.key_slot_1 = 0;
}

void keys_defined(const GameState& gs)
{
    if (options().remember_keys) {
        save_keys(gs);
    }
}

void keys_at_start(GameState& gs)
{
    if (options().remember_keys) {
        load_saved_keys(gs);
    }
}
