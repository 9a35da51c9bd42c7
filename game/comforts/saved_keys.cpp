#include "game/comforts/saved_keys.h"

#include <algorithm>
#include <cstdio>

#include "common/data_file.h"
#include "common/file_replace.h"
#include "game/comforts/key_names.h"
#include "game/rules/game_state.h"

void save_keys(const GameState& gs)
{
    if (!replace_file(KEYS_FILE, gs.keys.data(), gs.keys.size())) {
        std::fprintf(stderr, "pairfall: could not write %s; the keys are kept for this run only\n", KEYS_FILE);
    }
}

void load_saved_keys(GameState& gs)
{
    std::FILE* file = open_data_file(KEYS_FILE, "rb");
    if (file == nullptr) {
        return;
    }
    KeyTable keys{};
    // One byte more than a table: a longer file is no table of ours.
    std::array<uint8_t, KEY_COUNT + 1> bytes{};
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::copy_n(bytes.begin(), KEY_COUNT, keys.begin());
    const bool all_keys = std::all_of(keys.begin(), keys.end(), [](uint8_t key) { return !key_name(key).empty(); });
    KeyTable sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    const bool different = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    if (size != KEY_COUNT || !all_keys || !different) {
        std::fprintf(stderr, "pairfall: %s is not ten different keys; define the keys again\n", KEYS_FILE);
        return;
    }
    gs.keys = keys;
}
