#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/level_record.h"
#include "game/match/match_state.h"
#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

// Keys by their USB HID usage ids, and the make codes the game sees of them.
namespace usage {
inline constexpr uint16_t A = 0x04, D = 0x07, P = 0x13, Q = 0x14, S = 0x16, W = 0x1A, X = 0x1B;
inline constexpr uint16_t ENTER = 0x28, ESC = 0x29, SPACE = 0x2C;
inline constexpr uint16_t RIGHT = 0x4F, LEFT = 0x50, DOWN = 0x51, UP = 0x52;
inline constexpr uint16_t KP_4 = 0x5C;
}  // namespace usage

// The keys every scripted match defines, in the order of the definition screen: leave play; left
// player left, rotate, right, down; right player the same; pause.
inline constexpr std::array<uint16_t, KEY_COUNT> MATCH_KEYS = {
    usage::Q, usage::A, usage::W, usage::D, usage::S, usage::LEFT, usage::UP, usage::RIGHT, usage::DOWN, usage::P};
inline constexpr KeyTable MATCH_SCAN_CODES = {0x10, 0x1E, 0x11, 0x20, 0x1F, 0x4B, 0x48, 0x4D, 0x50, 0x19};

// A level record from rows given top first ('.' empty, '1'..'9' and 'a'..'f' colours, 'A'..'I' bonus
// kinds 0..8, the last being "indefinite"); rows not given are empty.
std::vector<uint8_t> level_record(const std::vector<std::string>& top_rows, int fall_ticks);

// The game in a play directory of its own with the bundled pictures and glyphs and a level file
// of the case's making, on the headless machine.
class MatchTest : public ::testing::Test {
protected:
    explicit MatchTest(HeadlessBackend::Options options = {});

    void write_levels(const std::vector<std::vector<uint8_t>>& records);
    // Start-up as the program makes it; the level file must have been written.
    void start_up_game();
    // The program from the menu on: true when it ended through EXIT, false when it was ended from
    // inside (the leave-play key, the end of the script).
    bool run_menu();
    // Presses the ten match keys one after another from a tick on, one every two ticks.
    void define_match_keys(uint32_t from_tick);
    // One tap of a key at a tick.
    void tap(uint32_t tick, uint16_t key) { backend.key_tap(tick, key); }
    // A level in play: the one level of the record written, start-up, the match keys defined, the
    // handler installed, the graphics screen, start_level done at tick level_start.
    void start_level_in_play(const std::vector<uint8_t>& record);
    // Plays until the level ends or the script stops the program at end_tick; true for an outcome.
    bool play_until(uint32_t end_tick);
    uint32_t level_start = 0;

    // Copies of the text screen as it stood at these ticks (the last poll of each tick).
    void take_text_snapshots(const std::vector<uint32_t>& ticks);
    std::map<uint32_t, TextScreen> snapshots;

    const TextScreen& text() const { return machine().video.text; }
    std::string text_row(int row, int column, int width) const { return text_row(text(), row, column, width); }
    static std::string text_row(const TextScreen& screen, int row, int column, int width);

    // First, so that the case runs in its own directory from the start and leaves it last.
    TempDir play_directory;
    HeadlessBackend backend;
    std::unique_ptr<GameState> gs = std::make_unique<GameState>();
    MatchState ms;
};
