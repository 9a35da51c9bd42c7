// ratings.dat through every run_ratings mode, as a rated match calls them: both players chosen by a
// user pressing keys at random (choosing, adding himself with a typed name, printing, leaving),
// the results stored, the list put in order and shown. Whatever the file held, the players'
// entries are never lost: a file the list cannot read is kept whole under its backup name, a
// stored result changes its own entry's fields alone, and putting the list in order only moves
// entries.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_files.h"
#include "game/ratings/rating_file.h"
#include "game/ratings/run_ratings.h"
#include "monkey.h"
#include "platform/headless/headless_backend.h"

namespace {

namespace fs = std::filesystem;

// Long enough to browse, add a name and print; the backend ends a call that is still waiting.
constexpr uint32_t LAST_TICK = 600;
constexpr const char* BACKUP = "ratings.dat.bad";

// Esc, Enter, Space, Backspace, F1, F2, Up, Down, Page Up, Page Down, typed letters and two Cyrillic
// letters of code page 866.
const std::vector<uint16_t> LIST_KEYS = {0x011B, 0x1C0D, 0x3920, 0x0E08, 0x3B00, 0x3C00, 0x4800, 0x5000,
                                         0x4900, 0x5100, 0x1E41, 0x3062, 0x2E7A, 0x1E80, 0x1EEF};

std::vector<uint8_t> contents(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::vector<uint8_t>> entries_of(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> entries;
    for (size_t i = 0; i + RATING_ENTRY_SIZE <= file.size(); i += RATING_ENTRY_SIZE) {
        entries.emplace_back(file.begin() + static_cast<long>(i), file.begin() + static_cast<long>(i) + RATING_ENTRY_SIZE);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// One call on a freshly booted machine, its keys from the seed.
int8_t call(PlayerRecord& record, RatingsMode mode, const char* title, uint32_t seed)
{
    HeadlessBackend::Options options;
    options.end_tick = LAST_TICK;
    HeadlessBackend backend(options);
    boot_machine(backend);
    press_keys_at_random(backend, LIST_KEYS, seed);
    try {
        return run_ratings(record, mode, title, RATINGS_FILE);
    } catch (const ProgramEnd&) {
        return RATINGS_LEFT;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fs::remove(BACKUP);
    write_file(RATINGS_FILE, data, size);
    const std::vector<uint8_t> input(data, data + size);
    const uint32_t seed = seed_of(data, size);

    std::array<PlayerRecord, 2> players{};
    const int8_t left = call(players[0], RatingsMode::CHOOSE_PLAYER, "    LEFT PLAYER  ", seed);
    if (size % RATING_ENTRY_SIZE != 0) {
        require(contents(BACKUP) == input, "a file of the wrong length was not kept whole");
    }
    const int8_t right = call(players[1], RatingsMode::CHOOSE_PLAYER, "   RIGHT PLAYER  ", seed * 7 + 1);
    require(contents(RATINGS_FILE).size() % RATING_ENTRY_SIZE == 0, "the rating file lost its entry length");

    for (int player = 0; player < 2; ++player) {
        if ((player == 0 ? left : right) < 0) {
            continue;
        }
        const std::vector<uint8_t> before = contents(RATINGS_FILE);
        PlayerRecord& record = players[player];
        record.rating = static_cast<int16_t>(record.rating + (player == 0 ? -32000 : 32000));
        call(record, RatingsMode::STORE_RESULT, "", seed);
        const std::vector<uint8_t> after = contents(RATINGS_FILE);
        require(after.size() == before.size(), "storing a result changed the file's length");
        for (size_t i = 0; i < after.size(); ++i) {
            const bool own_fields = static_cast<int>(i) / RATING_ENTRY_SIZE == record.entry_index &&
                                    static_cast<int>(i) % RATING_ENTRY_SIZE >= RATING_FIELDS_OFFSET;
            require(own_fields || after[i] == before[i], "storing a result changed another entry or a name");
        }
    }
    const std::vector<uint8_t> unsorted = contents(RATINGS_FILE);
    call(players[1], RatingsMode::RESORT, "", seed);
    require(entries_of(contents(RATINGS_FILE)) == entries_of(unsorted), "putting the list in order lost an entry");
    call(players[1], RatingsMode::SHOW_LIST, "  RATING - LIST  ", seed * 13 + 5);
    return 0;
}
