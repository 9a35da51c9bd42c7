#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/ratings/rating_file.h"
#include "game/ratings/run_ratings.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

// BIOS key words: scan code in the high byte, character code in the low byte.
inline constexpr uint16_t KEY_ESC = 0x011B;
inline constexpr uint16_t KEY_ENTER = 0x1C0D;
inline constexpr uint16_t KEY_SPACE = 0x3920;
inline constexpr uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t KEY_F1 = 0x3B00;
inline constexpr uint16_t KEY_F2 = 0x3C00;
inline constexpr uint16_t KEY_UP = 0x4800;
inline constexpr uint16_t KEY_DOWN = 0x5000;
inline constexpr uint16_t KEY_LEFT = 0x4B00;
inline constexpr uint16_t KEY_RIGHT = 0x4D00;
inline constexpr uint16_t KEY_PAGE_UP = 0x4900;
inline constexpr uint16_t KEY_PAGE_DOWN = 0x5100;
// A typed character, on a letter key: its scan code means nothing to the rating screens.
constexpr uint16_t typed(uint8_t character) { return static_cast<uint16_t>(0x1E00 | character); }
std::vector<uint16_t> typed(const std::string& text);

// One RatingEntry as the file holds it.
std::vector<uint8_t> entry(const std::string& name, int16_t rating, std::array<int16_t, 3> reserved = {});
// Entries named "P1", "P2", ... with the ratings given.
std::vector<uint8_t> entries_rated(const std::vector<int16_t>& ratings);
std::string padded_name(const std::string& name);   // the 13 name bytes

// The headless machine that also reports every moment the program lets time pass: a poll or a
// wait. A test looks at the screen there, as a person would while the program runs.
class WatchedBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    std::function<void()> on_time;
    void poll() override;
    void pass_time_ns(uint64_t ns) override;
};

// The characters of a row of the text screen, from a column on.
std::string row_text(int row, int column, int width);
uint8_t attribute(int column, int row);

class RatingsTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The keys arrive one after another, `spacing` ticks apart from `first_tick` on.
    void keys(const std::vector<uint16_t>& words, uint32_t first_tick = 1, uint32_t spacing = 2);
    void write_ratings(const std::vector<uint8_t>& bytes) const { dir.write(RATINGS_FILE, bytes); }
    std::vector<uint8_t> read_file(const std::string& name) const;
    std::vector<uint8_t> ratings_bytes() const { return read_file(RATINGS_FILE); }
    bool file_exists(const std::string& name) const;
    int8_t choose(PlayerRecord& record, const char* title = "    LEFT PLAYER  ")
    {
        return run_ratings(record, RatingsMode::CHOOSE_PLAYER, title, RATINGS_FILE);
    }

    TempDir dir;
    WatchedBackend backend;
};
