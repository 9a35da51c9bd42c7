// level.dat as the level editor reads and writes it: first read and saved straight back, which
// must give the file's whole records again; then a user pressing keys at random through the menu,
// the number dialogs and the grid editing, saving or leaving as the keys fall. A saved file always
// holds whole records, at most the set's 99.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "editor/editor_menu.h"
#include "editor/editor_startup.h"
#include "editor/editor_state.h"
#include "editor/level_set.h"
#include "fuzz_files.h"
#include "monkey.h"
#include "platform/headless/headless_backend.h"

namespace {

constexpr uint32_t LAST_TICK = 1500;

// Enter, Esc, the arrows, + and -, Y and N, and the digits the dialogs take.
const std::vector<uint16_t> EDITOR_KEYS = {0x1C0D, 0x011B, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x0D2B, 0x0C2D,
                                           0x1579, 0x316E, 0x0231, 0x0332, 0x0A39, 0x0B30};

std::vector<uint8_t> contents(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    // The glyphs do not matter here: an empty font.dat draws every text blank.
    write_file("font.dat", nullptr, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file(LEVEL_FILE, data, size);
    const size_t whole = std::min<size_t>(size / LEVEL_RECORD_SIZE * LEVEL_RECORD_SIZE, LEVEL_SET_BYTES);
    {
        auto set = std::make_unique<LevelSet>();
        read_level_set(*set);
        require(write_level_set(*set), "a level set could not be saved");
        require(contents(LEVEL_FILE) == std::vector<uint8_t>(data, data + whole), "a saved set did not give back the file's records");
    }
    write_file(LEVEL_FILE, data, size);
    HeadlessBackend::Options options;
    options.end_tick = LAST_TICK;
    HeadlessBackend backend(options);
    boot_machine(backend);
    press_keys_at_random(backend, EDITOR_KEYS, seed_of(data, size));
    auto state = std::make_unique<EditorState>();
    try {
        if (start_editor(*state)) {
            editor_menu(*state);
        }
    } catch (const ProgramEnd&) {
    }
    const std::vector<uint8_t> after = contents(LEVEL_FILE);
    require(after.size() % LEVEL_RECORD_SIZE == 0 || after == std::vector<uint8_t>(data, data + size),
            "a saved level file holds a partial record");
    require(after.size() <= LEVEL_SET_BYTES || after.size() == size, "a saved level file holds more than 99 levels");
    return 0;
}
