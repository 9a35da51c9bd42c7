#include "game/computer/computer_seats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/file_replace.h"
#include "common/system_services.h"
#include "game/comforts/key_comforts.h"
#include "game/comforts/key_names.h"
#include "game/comforts/saved_keys.h"
#include "game/computer/computer_keys.h"
#include "game/match/key_definition.h"
#include "game/match/rated_match.h"
#include "game/ratings/rating_file.h"
#include "game/ratings/run_ratings.h"
#include "game/rules/game_state.h"

namespace {

constexpr char LEFT_TITLE[] = "    LEFT PLAYER  ";
constexpr char RIGHT_TITLE[] = "   RIGHT PLAYER  ";
// What a row the computer plays shows in place of the key's triangle.
constexpr std::string_view COMPUTER_MARK = "COMP";

void fill_computer_rows(GameState& gs)
{
    for (int player = 0; player < 2; ++player) {
        if (!computer_plays(options(), player)) {
            continue;
        }
        for (const PlayerKey key : {PlayerKey::LEFT, PlayerKey::ROTATE, PlayerKey::RIGHT, PlayerKey::DOWN}) {
            gs.keys[key_index(player, key)] = computer_code(player, key);
        }
    }
}

bool computer_row(int index) { return is_player_key(index) && computer_plays(options(), player_of_key(index)); }

// remember_keys: the person's rows are kept in keys.dat. The computer's well keeps the keys the
// file had for it where the file held a table and none of them is now one of the person's, so that
// a table two people defined is theirs again at their next match; elsewhere it holds the
// computer's codes.
void keep_person_keys(const GameState& gs)
{
    if (!options().remember_keys) {
        return;
    }
    KeyTable table = gs.keys;
    KeyTable saved{};
    if (read_key_file(saved) == KeyFile::TABLE && different_keys(saved)) {
        for (int index = 0; index < KEY_COUNT; ++index) {
            const bool persons = std::find(gs.keys.begin(), gs.keys.end(), saved[index]) != gs.keys.end();
            if (computer_row(index) && !persons && !is_computer_code(saved[index])) {
                table[index] = saved[index];
            }
        }
    }
    save_key_table(table);
}

// remember_keys: the person's rows from keys.dat, whichever sitting saved it, where they are keys
// of his, each once; the computer's rows are its own. Otherwise the keys are defined as always.
void person_keys_at_start(GameState& gs)
{
    KeyTable saved{};
    if (!options().remember_keys || read_key_file(saved) != KeyFile::TABLE) {
        return;
    }
    for (int index = 0; index < KEY_COUNT; ++index) {
        if (computer_row(index)) {
            saved[index] = computer_code(player_of_key(index), static_cast<PlayerKey>((index - 1) % KEYS_PER_PLAYER));
        } else if (key_name(saved[index]).empty()) {
            return;
        }
    }
    if (different_keys(saved)) {
        gs.keys = saved;
    }
}

// The key definition screen with the computer's rows marked and only the person's rows asked, in
// the order of the table.
void define_keys_beside_computer(GameState& gs)
{
    draw_key_screen();
    fill_computer_rows(gs);
    for (int index = 0; index < KEY_COUNT; ++index) {
        if (computer_row(index)) {
            mark_key_row(index, COMPUTER_MARK);
        } else {
            ask_key(gs, index);
        }
    }
    keys_all_chosen(gs);
    keep_person_keys(gs);
}

void keys_for_computer_alone(GameState& gs)
{
    fill_computer_rows(gs);
    gs.keys[KEY_LEAVE] = ESC_MAKE_CODE;
    gs.keys[KEY_PAUSE] = P_MAKE_CODE;
}

void fill_record(PlayerRecord& record, const RatingList& list, int index)
{
    const uint8_t* entry = entry_bytes(list, index);
    record = PlayerRecord{};
    std::memcpy(record.name, entry, RATING_NAME_SIZE);
    record.entry_index = static_cast<int16_t>(index);
    record.rating = entry_rating(list, index);
    for (int i = 0; i < RESERVED_FIELDS; ++i) {
        record.reserved[i] = read_be16(entry + RATING_FIELDS_OFFSET + 2 + 2 * i);
    }
}

// The computer's entry of the rating list, added with the year's rating when it has none yet;
// the list is read and written under the rewrite lock, as every writer of the file does. False
// when the list cannot be read or written.
bool find_computer_entry(PlayerRecord& record)
{
    char name[14] = {};
    computer_name(options().strength, name);
    const FileRewrite rewrite(RATINGS_FILE);
    RatingList list;
    list.start_rating = static_cast<int16_t>(today().year);
    if (!rewrite.locked() || !load_rating_list(RATINGS_FILE, list)) {
        return false;
    }
    int index = 0;
    while (index < list.entry_count && std::memcmp(entry_bytes(list, index), name, RATING_NAME_SIZE) != 0) {
        ++index;
    }
    if (index == list.entry_count) {
        index = add_player(list, reinterpret_cast<const uint8_t*>(name));
        if (!rewrite.replace(list.entries.data(), static_cast<size_t>(list.entry_count) * RATING_ENTRY_SIZE)) {
            return false;
        }
    }
    fill_record(record, list, index);
    return true;
}

// The person picks himself from the list, where the computer's entry stands among the others; the
// computer's entry is looked up again afterwards, as a person who added himself moves the entries
// after his own.
bool choose_player_against_computer(GameState& gs)
{
    const int person = computer_plays(options(), 0) ? 1 : 0;
    const int computer = 1 - person;
    for (;;) {
        if (!repair_ratings_file(RATINGS_FILE) || !find_computer_entry(gs.players[computer])) {
            return false;
        }
        if (run_ratings(gs.players[person], RatingsMode::CHOOSE_PLAYER, person == 0 ? LEFT_TITLE : RIGHT_TITLE,
                        RATINGS_FILE) < 0) {
            return false;
        }
        if (!find_computer_entry(gs.players[computer])) {
            return false;
        }
        if (gs.players[0].entry_index != gs.players[1].entry_index && pair_confirmed(gs)) {
            return true;
        }
    }
}

// The computer at both wells: nobody defines a key, and none is remembered.
void no_keys_at_start(GameState&) {}

}  // namespace

void computer_name(int strength, char (&name)[14])
{
    std::memset(name, 0, sizeof name);
    std::snprintf(name, sizeof name, "Computer %d", strength);
}

Seats computer_seats(const Options& chosen)
{
    if (chosen.computer == ComputerSide::BOTH) {
        return {no_keys_at_start, keys_for_computer_alone, choose_player_against_computer, false};
    }
    return {person_keys_at_start, define_keys_beside_computer, choose_player_against_computer,
            chosen.rated_against_computer};
}

void sit_at_wells(const Options& chosen)
{
    set_options(chosen);
    set_seats(chosen.computer != ComputerSide::NONE ? computer_seats(chosen) : two_people());
}
