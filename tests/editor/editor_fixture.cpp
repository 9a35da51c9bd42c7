/*
 * Plays a scripted session against the editor on a headless machine and reads back what it drew or
 * saved. The script calls (key, click, move_mouse, probe) only queue events at the shared tick and
 * advance it, so a test queues its whole script before run_editor or another editor call plays it.
 * Probes run from inside poll, while the editor is still in its own loop.
 */
#include "editor_fixture.h"

#include <fstream>
#include <iterator>

#include "common/glyph_text.h"
#include "editor/edit_board.h"
#include "editor/editor_menu.h"
#include "editor/editor_startup.h"
#include "golden_frame.h"

namespace {

// Far enough apart that the editor is waiting again before the next event comes.
constexpr uint32_t EVENT_TICKS = 2;

}  // namespace

void ProbedBackend::poll()
{
    HeadlessBackend::poll();
    for (Probe& probe : probes_) {
        // A poll may come later than the asked tick, so a late probe still runs. Emptying run
        // before the call marks it done, even if the probe itself leads to another poll.
        if (probe.run && ticks() >= probe.tick) {
            auto run = std::move(probe.run);
            probe.run = nullptr;
            run();
        }
    }
}

void EditorTest::SetUp()
{
    boot_machine(backend);
    dir.write("font.dat", test_font());
}

std::vector<uint8_t> EditorTest::test_font()
{
    std::vector<uint8_t> font(FONT_FILE_SIZE, 0);
    for (int code = 1; code < 256; ++code) {
        if (code == ' ') {
            continue;
        }
        for (int row = 1; row < GLYPH_HEIGHT - 1; ++row) {
            // OR with 0x18 keeps the two middle pixels lit in each inner row. For 'A' (65), row 1:
            // 455 + 29 = 484, cut to 0xE4, gives 0xFC.
            font[code * GLYPH_HEIGHT + row] = static_cast<uint8_t>((code * 7 + row * 29) | 0x18);
        }
    }
    return font;
}

std::vector<uint8_t> EditorTest::record_of(uint8_t fill, uint8_t fall_ticks)
{
    std::vector<uint8_t> record(LEVEL_RECORD_SIZE, fill);
    record[LEVEL_FALL_TICKS_OFFSET] = fall_ticks;
    return record;
}

std::vector<uint8_t> EditorTest::level_file() const
{
    // A missing file gives an empty vector, just as an empty one does.
    std::ifstream in(dir.path() / "level.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void EditorTest::key(uint16_t word, int times)
{
    for (int i = 0; i < times; ++i) {
        backend.bios_key(tick, word);
        tick += EVENT_TICKS;
    }
}

void EditorTest::keys(const std::vector<uint16_t>& words)
{
    for (uint16_t word : words) {
        key(word);
    }
}

void EditorTest::move_mouse(int x, int y)
{
    backend.mouse_move(tick, x, y);
    tick += EVENT_TICKS;
}

void EditorTest::click(int x, int y, uint8_t buttons)
{
    backend.mouse_move(tick, x, y);
    // From tick 5: move at 5, press at 6, release at 7, next event at 9.
    backend.mouse_buttons(tick + 1, buttons);
    backend.mouse_buttons(tick + 2, 0);
    tick += 2 + EVENT_TICKS;
}

void EditorTest::probe(std::function<void()> look)
{
    backend.at(tick, std::move(look));
    tick += EVENT_TICKS;
}

bool EditorTest::run_editor()
{
    // Ends a script that leaves the editor waiting. True means only that no ProgramEnd came, so a
    // start_editor that returns false gives true too.
    backend.close_window(tick + 20);
    try {
        if (start_editor(state)) {
            editor_menu(state);
        }
        return true;
    } catch (const ProgramEnd&) {
        return false;
    }
}

std::vector<uint8_t> EditorTest::cell_colours(int column, int row) const
{
    std::vector<uint8_t> colours;
    for (int line = 0; line < 14; ++line) {
        for (int x = 0; x < 16; ++x) {
            // Cell (4, 10) starts at pixel (80, 143); pixel x of a line lands at index line * 16 +
            // x.
            colours.push_back(screen().pixel(16 + 16 * column + x, 3 + 14 * row + line));
        }
    }
    return colours;
}

bool EditorTest::shows_text(int x, int y, const std::string& text, uint8_t colour) const
{
    const std::vector<uint8_t> font = test_font();
    for (size_t i = 0; i < text.size(); ++i) {
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            const uint8_t bits = font[static_cast<uint8_t>(text[i]) * GLYPH_HEIGHT + row];
            for (int bit = 0; bit < 8; ++bit) {
                // Unlit pixels must be 0, so leftovers of an earlier text fail the match, even
                // under a blank.
                const uint8_t expected = (bits & (0x80 >> bit)) != 0 ? colour : 0;
                if (screen().pixel(x + 8 * static_cast<int>(i) + bit, y + row) != expected) {
                    return false;
                }
            }
        }
    }
    return true;
}

void EditorTest::expect_matches_golden(const std::string& name) const { expect_frame_matches_golden(GOLDEN_DIR, name); }
