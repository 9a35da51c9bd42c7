#include "game/comforts/key_comforts.h"

#include "common/text_cells.h"
#include "game/comforts/key_names.h"
#include "game/comforts/saved_keys.h"
#include "game/devices/sound_effects.h"
#include "game/options/options.h"
#include "platform/machine.h"

namespace {

// Right of the panel's border, on the screen's black on magenta.
constexpr int NAME_COLUMN = 56;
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

void key_chosen(uint8_t key, int row)
{
    if (options().key_names) {
        write_text_characters(NAME_COLUMN, row, key_name(key));
    }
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
