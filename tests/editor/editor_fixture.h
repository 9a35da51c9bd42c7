#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

// BIOS key words as the keyboard gives them: scan code high, character low.
inline constexpr uint16_t ENTER = 0x1C0D;
inline constexpr uint16_t ESC = 0x011B;
inline constexpr uint16_t UP = 0x4800;
inline constexpr uint16_t DOWN = 0x5000;
inline constexpr uint16_t LEFT = 0x4B00;
inline constexpr uint16_t RIGHT = 0x4D00;
inline constexpr uint16_t PLUS = 0x0D2B;
inline constexpr uint16_t MINUS = 0x0C2D;
inline constexpr uint16_t YES = 0x1579;
inline constexpr uint16_t NO = 0x316E;

// The headless machine, with a look at the machine at given ticks while the editor runs.
class ProbedBackend : public HeadlessBackend {
public:
    void at(uint32_t tick, std::function<void()> probe) { probes_.push_back({tick, std::move(probe)}); }
    void poll() override;

private:
    struct Probe {
        uint32_t tick;
        std::function<void()> run;
    };
    std::vector<Probe> probes_;
};

// A case in a play directory of its own: font.dat made of test glyphs, a level.dat where the case
// gives one, and a script of keys and mouse events, one every few ticks.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A glyph for every character but NUL and blank, different for each, so that a text on the
    // screen shows which characters it has.
    static std::vector<uint8_t> test_font();
    static std::vector<uint8_t> record_of(uint8_t fill, uint8_t fall_ticks);
    void write_levels(const std::vector<uint8_t>& bytes) const { dir.write("level.dat", bytes); }
    std::vector<uint8_t> level_file() const;

    // The script: each event some ticks after the one before.
    void key(uint16_t word, int times = 1);
    void keys(const std::vector<uint16_t>& words);
    void move_mouse(int x, int y);
    void click(int x, int y, uint8_t buttons);
    // Whatever the editor is doing at this point of the script.
    void probe(std::function<void()> look);

    // Start-up and the menu, to the end of the program; false when the script ran out first.
    bool run_editor();

    const PlanarScreen& screen() const { return machine().video.planar; }
    const TextScreen& text() const { return machine().video.text; }
    // The 16 x 14 colours of a cell of the editor's board.
    std::vector<uint8_t> cell_colours(int column, int row) const;
    // Where the text was drawn by draw_text in that colour with its cells cleared.
    bool shows_text(int x, int y, const std::string& text, uint8_t colour) const;
    // The monitor's picture against golden/<name>.
    void expect_matches_golden(const std::string& name) const;

    TempDir dir;
    ProbedBackend backend;
    EditorState state;
    uint32_t tick = 5;
};
