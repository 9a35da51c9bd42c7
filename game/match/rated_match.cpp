#include "game/match/rated_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "common/glyph_text.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/match_state.h"
#include "game/options/options.h"
#include "game/ratings/rating_file.h"
#include "game/ratings/rating_rule.h"
#include "game/match/match_watch.h"
#include "game/ratings/run_ratings.h"
#include "game/ratings/rating_list.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"

namespace {

constexpr char LEFT_TITLE[] = "    LEFT PLAYER  ";
constexpr char RIGHT_TITLE[] = "   RIGHT PLAYER  ";
constexpr char LIST_TITLE[] = "  RATING - LIST  ";
constexpr char NO_TITLE[] = "";

// The "Correctly ?" box.
constexpr int CONFIRM_LEFT = 20;
constexpr int CONFIRM_TOP = 11;
constexpr int CONFIRM_RIGHT = 60;
constexpr int CONFIRM_BOTTOM = 14;
constexpr uint8_t CONFIRM_ATTRIBUTE = 0x30;
constexpr int PAIR_ROW = 12;
constexpr std::array<int, 2> NAME_COLUMNS = {25, 42};
constexpr int DASH_COLUMN = 39;
constexpr int QUESTION_ROW = 13;
constexpr int QUESTION_COLUMN = 33;
constexpr std::string_view QUESTION = "Correctly ?";
// Yes: Y and y, and the Cyrillic letters on the same key of the Russian layout, Н and н in code
// page 866; Enter and Space too.
constexpr std::array<uint8_t, 6> YES_KEYS = {'Y', 'y', 0x8D, 0xAD, 13, 32};

// The names over the rating numbers: the player who loses points in blue on black, the one who
// gains them in light cyan on the light blue panel.
constexpr std::array<int32_t, 2> NAME_OFFSETS = {16585, 16603};   // line 207, x 200 and x 344
struct NameLook {
    uint8_t colour;
    uint8_t clear;
};
// Indexed by the readable_colours option: blue on black reads badly; white on black reads well.
constexpr std::array<NameLook, 2> LOSER_NAMES = {{{1, 1}, {15, 1}}};
constexpr NameLook GAINER_NAME = {2, 0};
constexpr int32_t TRANSFER_STEP_TICKS = 2;
constexpr int SHOW_SECONDS = 2;

// The entry a record was filled from, byte for byte.
std::array<uint8_t, RATING_ENTRY_SIZE> entry_of(const PlayerRecord& record)
{
    std::array<uint8_t, RATING_ENTRY_SIZE> entry{};
    std::copy_n(record.name, RATING_NAME_SIZE, entry.begin());
    write_be16(entry.data() + RATING_FIELDS_OFFSET, record.rating);
    for (int i = 0; i < RESERVED_FIELDS; ++i) {
        write_be16(entry.data() + RATING_FIELDS_OFFSET + 2 + 2 * i, record.reserved[i]);
    }
    return entry;
}

// A right player who added himself moved every entry from his own on by one place, the left
// player's too when it lay there: the left player's entry is where the file now holds it, at its
// place or one further on. Two entries alike in every byte are one player to the file, so either
// place is his. False when it is at neither (the addition dropped it as the last of a full list).
bool follow_left_entry(GameState& gs)
{
    PlayerRecord& left = gs.players[0];
    RatingList list;
    if (!load_rating_list(RATINGS_FILE, list)) {
        return false;
    }
    const std::array<uint8_t, RATING_ENTRY_SIZE> entry = entry_of(left);
    auto holds_entry = [&](int index) {
        return index < list.entry_count && std::equal(entry.begin(), entry.end(), entry_bytes(list, index));
    };
    if (holds_entry(left.entry_index)) {
        return true;
    }
    if (!holds_entry(left.entry_index + 1)) {
        return false;
    }
    ++left.entry_index;
    return true;
}

// The ratings run on the score panels, one point every 2 ticks, from their old to their new values.
void show_transfer(GameState& gs, int16_t left_rating, int16_t right_rating, int16_t change)
{
    const int loser = change > 0 ? 0 : 1;
    for (int player = 0; player < 2; ++player) {
        const NameLook look = player == loser ? LOSER_NAMES[options().readable_colours] : GAINER_NAME;
        draw_text(gs.glyph_buffer.data(), gs.players[player].name, NAME_OFFSETS[player], look.colour, look.clear);
    }
    const int direction = change > 0 ? 1 : -1;
    for (int step = 0; step <= change * direction; ++step) {
        clear_score_places();
        draw_scores(gs, left_rating - direction * step, right_rating + direction * step);
        wait_ticks(TRANSFER_STEP_TICKS);
    }
}

}  // namespace

bool pair_confirmed(GameState& gs)
{
    draw_box(CONFIRM_LEFT, CONFIRM_TOP, CONFIRM_RIGHT, CONFIRM_BOTTOM, CONFIRM_ATTRIBUTE);
    for (int player = 0; player < 2; ++player) {
        write_text_characters(NAME_COLUMNS[player], PAIR_ROW, std::string_view(gs.players[player].name, RATING_NAME_SIZE));
    }
    put_text_character(DASH_COLUMN, PAIR_ROW, '-');
    write_text_characters(QUESTION_COLUMN, QUESTION_ROW, QUESTION);
    gs.key_slot_1 = read_console_key();
    return std::find(YES_KEYS.begin(), YES_KEYS.end(), gs.key_slot_1) != YES_KEYS.end();
}

bool choose_players(GameState& gs)
{
    for (;;) {
        if (run_ratings(gs.players[0], RatingsMode::CHOOSE_PLAYER, LEFT_TITLE, RATINGS_FILE) < 0) {
            return false;
        }
        const bool right_chosen = [&gs] {
            const RightPlayerTypes right_player_types;
            return run_ratings(gs.players[1], RatingsMode::CHOOSE_PLAYER, RIGHT_TITLE, RATINGS_FILE) >= 0;
        }();
        if (!right_chosen) {
            return false;
        }
        if (!follow_left_entry(gs)) {
            continue;
        }
        if (gs.players[0].entry_index != gs.players[1].entry_index && pair_confirmed(gs)) {
            return true;
        }
    }
}

void change_ratings(GameState& gs, const MatchState& ms)
{
    const int16_t left_rating = gs.players[0].rating;
    const int16_t right_rating = gs.players[1].rating;
    const int16_t change =
        bounded_change(left_rating, right_rating, rating_change(left_rating, right_rating, ms.score[0], ms.score[1]));
    fill_score_panels();
    if (change != 0) {
        show_transfer(gs, left_rating, right_rating, change);
    }
    sleep_seconds(SHOW_SECONDS);
    set_video_mode(MODE_TEXT);

    gs.players[0].rating = static_cast<int16_t>(left_rating - change);
    gs.players[1].rating = static_cast<int16_t>(right_rating + change);
    run_ratings(gs.players[0], RatingsMode::STORE_RESULT, NO_TITLE, RATINGS_FILE);
    run_ratings(gs.players[1], RatingsMode::STORE_RESULT, NO_TITLE, RATINGS_FILE);
    run_ratings(gs.players[1], RatingsMode::RESORT, NO_TITLE, RATINGS_FILE);
    flush_bios_keyboard();
    run_ratings(gs.players[1], RatingsMode::SHOW_LIST, LIST_TITLE, RATINGS_FILE);
    flush_bios_keyboard();
}
