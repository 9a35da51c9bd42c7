/*
 * Draws a box, lets the keys edit the text cells inside it, and then reads the name back from
 * those cells. The screen is the only store of the typed characters; type_name keeps just their
 * count, which also places the cursor.
 */
#include "game/ratings/name_entry.h"

#include <algorithm>
#include <array>

#include "common/bios_keys.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "game/options/options.h"
#include "game/ratings/rating_screen.h"

namespace {

constexpr int BOX_LEFT = 25;
constexpr int BOX_TOP = 12;
constexpr int BOX_RIGHT = 42;
constexpr int BOX_BOTTOM = 14;
// Indexed by the readable_colours option: dark grey on magenta, or white on magenta.
constexpr std::array<uint8_t, 2> BOX_ATTRIBUTES = {0x58, 0x5F};
constexpr int NAME_ROW = 13;
// A name of 13 characters fills columns 27 to 39; the cursor then stands at 40, still left of the
// box's edge at 42.
constexpr int NAME_COLUMN = 27;
constexpr uint8_t FIRST_TYPED = 32;
constexpr uint8_t LAST_TYPED = 254;

// Typed until Enter; false when left with Esc.
bool type_name()
{
    int typed = 0;
    for (;;) {
        set_cursor(NAME_COLUMN + typed, NAME_ROW);
        const uint8_t character = key_character(read_key());
        if (character == CHAR_ENTER) {
            return true;
        }
        if (character == CHAR_ESC) {
            return false;
        }
        if (character == CHAR_BACKSPACE) {
            if (typed > 0) {
                // With three characters typed the count drops to 2 first, so the 0 goes to column
                // 29, where the third one stood.
                put_text_character(NAME_COLUMN + --typed, NAME_ROW, 0);
            }
        } else if (character >= FIRST_TYPED && character <= LAST_TYPED && typed < RATING_NAME_SIZE) {
            put_text_character(NAME_COLUMN + typed++, NAME_ROW, character);
        }
    }
}

}  // namespace

int enter_player_name(RatingList& list)
{
    draw_box(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, BOX_ATTRIBUTES[options().readable_colours]);
    const bool entered = type_name();
    // Done before the result is looked at, so that Enter and Esc both leave the cursor hidden.
    hide_cursor();
    if (!entered) {
        return -1;
    }
    // The name is what the box shows: the typed characters, then the cleared cells' 0 bytes.
    std::array<uint8_t, RATING_NAME_SIZE> name{};
    for (int i = 0; i < RATING_NAME_SIZE; ++i) {
        name[i] = text_character_at(NAME_COLUMN + i, NAME_ROW);
    }
    const bool blank = std::all_of(name.begin(), name.end(), [](uint8_t c) { return c == 0 || c == CHAR_SPACE; });
    return blank ? -1 : add_player(list, name.data());
}
