/*
 * Builds level files and drives the game on the headless machine for the match tests. level_record
 * encodes a drawn layout, write_levels stores such records, and start_level_in_play brings one up
 * to the point where play_until can run it. Keys and the closing of the window are scheduled by
 * tick, and a ProgramEnd thrown out of the game code becomes a false result.
 */
#include "match_fixture.h"

#include "common/video_services.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_start.h"
#include "game/match/main_menu.h"
#include "game/match/play_loop.h"
#include "game/match/startup.h"

namespace fs = std::filesystem;

namespace {

// 'c' gives 12 and 'C' gives BONUS_CUT_ROW + 2; any other character, '.' and '0' included, gives
// an empty cell.
uint8_t cell_value(char c)
{
    if (c >= '1' && c <= '9') {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(10 + c - 'a');
    }
    if (c >= 'A' && c <= 'I') {
        return static_cast<uint8_t>(BONUS_CUT_ROW + c - 'A');
    }
    return 0;
}

}  // namespace

std::vector<uint8_t> level_record(const std::vector<std::string>& top_rows, int fall_ticks)
{
    std::vector<uint8_t> record(LEVEL_RECORD_SIZE, 0);
    for (size_t well_row = 0; well_row < top_rows.size(); ++well_row) {
        // Records hold the bottom row first, so the top row drawn goes to LEVEL_ROWS - 1; top_rows
        // may have at most LEVEL_ROWS rows.
        const int record_row = LEVEL_ROWS - 1 - static_cast<int>(well_row);
        for (int column = 0; column < LEVEL_COLUMNS && column < static_cast<int>(top_rows[well_row].size()); ++column) {
            record[level_cell_index(record_row, column)] = cell_value(top_rows[well_row][column]);
        }
    }
    record[LEVEL_FALL_TICKS_OFFSET] = static_cast<uint8_t>(fall_ticks);
    return record;
}

MatchTest::MatchTest(HeadlessBackend::Options options) : backend(options)
{
    for (const char* file : {"prim.pic", "fone.dat", "font.dat"}) {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, play_directory.path() / file);
    }
    boot_machine(backend);
}

void MatchTest::write_levels(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    play_directory.write("level.dat", bytes);
}

// A failed ASSERT returns from this helper only; the calling test runs on.
void MatchTest::start_up_game() { ASSERT_TRUE(start_up(*gs)); }

void MatchTest::start_level_in_play(const std::vector<uint8_t>& record)
{
    write_levels({record});
    start_up_game();
    gs->keys = MATCH_SCAN_CODES;
    install_keyboard_handler(*gs);
    set_video_mode(MODE_GRAPHICS);
    ms.level_count = 1;
    ms.level_index = 0;
    start_level(*gs, ms);
    // Read after start_level, which can itself wait for some ticks, so that tests can time keys
    // from the start of play.
    level_start = backend.ticks();
}

bool MatchTest::play_until(uint32_t end_tick)
{
    backend.close_window(end_tick);
    try {
        play_level(*gs, ms);
        return true;
    } catch (const ProgramEnd&) {
        return false;
    }
}

bool MatchTest::run_menu()
{
    try {
        main_menu(*gs, ms);
        return true;
    } catch (const ProgramEnd&) {
        return false;
    }
}

void MatchTest::define_match_keys(uint32_t from_tick)
{
    for (size_t i = 0; i < MATCH_KEYS.size(); ++i) {
        tap(from_tick + 2 * static_cast<uint32_t>(i), MATCH_KEYS[i]);
    }
}

std::string MatchTest::text_row(const TextScreen& screen, int row, int column, int width)
{
    std::string characters;
    for (int i = 0; i < width; ++i) {
        // TextScreen takes the column before the row, the reverse of text_row.
        characters += static_cast<char>(screen.character(column + i, row));
    }
    return characters;
}

void MatchTest::take_text_snapshots(const std::vector<uint32_t>& ticks)
{
    // The ticks are captured by copy because the observer runs after this call has returned.
    backend.observe([this, ticks](HeadlessBackend& b) {
        // Before this poll's events: what the screen shows at the end of the tick before.
        for (uint32_t tick : ticks) {
            if (b.ticks() == tick + 1 && snapshots.count(tick) == 0) {
                snapshots[tick] = machine().video.text;
            }
        }
    });
}
