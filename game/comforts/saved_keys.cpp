#include "game/comforts/saved_keys.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/data_file.h"
#include "common/file_replace.h"
#include "game/comforts/key_names.h"
#include "game/rules/game_state.h"
#include "platform/keyboard/key_sources.h"

void save_key_table(const KeyTable& keys)
{
    if (!replace_file(KEYS_FILE, keys.data(), keys.size())) {
        std::fprintf(stderr, "pairfall: could not write %s; the keys are kept for this run only\n", KEYS_FILE);
    }
}

void save_keys(const GameState& gs) { save_key_table(gs.keys); }

KeyFile read_key_file(KeyTable& keys)
{
    keys = {};
    const std::optional<std::vector<uint8_t>> bytes = read_data_file(KEYS_FILE, KEY_COUNT);
    // A longer file is no table of ours.
    if (!bytes) {
        return errno == EFBIG ? KeyFile::OTHER : KeyFile::NONE;
    }
    std::copy(bytes->begin(), bytes->end(), keys.begin());
    return bytes->size() == KEY_COUNT ? KeyFile::TABLE : KeyFile::OTHER;
}

bool different_keys(const KeyTable& keys)
{
    KeyTable sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void load_saved_keys(GameState& gs)
{
    KeyTable keys{};
    const KeyFile file = read_key_file(keys);
    if (file == KeyFile::NONE) {
        return;
    }
    const bool whole = file == KeyFile::TABLE;
    // A table kept beside the computer holds its codes in the computer's rows: two people define
    // all their keys again, and the person's keys stay in the file for his next match against it.
    if (whole && std::any_of(keys.begin(), keys.end(), is_computer_code)) {
        return;
    }
    const bool all_keys = std::all_of(keys.begin(), keys.end(), [](uint8_t key) { return !key_name(key).empty(); });
    if (!whole || !all_keys || !different_keys(keys)) {
        std::fprintf(stderr, "pairfall: %s is not ten different keys; define the keys again\n", KEYS_FILE);
        return;
    }
    gs.keys = keys;
}
