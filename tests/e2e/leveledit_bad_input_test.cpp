// leveledit on bad files, one case each: font.dat and level.dat missing, empty, a byte short or
// long, 1 MiB of random bytes or a directory; cell values it never writes; a read-only level file;
// a full disk. The editor names a missing font and ends, or opens level 1 for editing, leaves it
// unchanged and saves; a save that cannot be made leaves the old file and the user leaves without
// saving. It never crashes or hangs, and level.dat afterwards is the old file or what the save
// makes of it: the file's whole records, at most 99.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bad_files.h"
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace bad_files;

constexpr size_t RECORD_BYTES = 241;
constexpr int KEY_SETTLE_MS = 3000;
constexpr size_t SET_BYTES = 99 * RECORD_BYTES;

// What the save leaves in level.dat.
enum class Saved : uint8_t {
    UNCHANGED = 0,       // it could not be made, or gave back the same bytes
    WHOLE_RECORDS = 1,   // the file's whole records, at most 99
    ONE_NEW_LEVEL = 2,   // no level was read: editing level 1 appended an empty one
};

struct EditorCase {
    std::string name;
    std::string file;
    Fault fault = Fault::MISSING;
    std::vector<uint8_t> level_bytes;   // when not empty, level.dat's contents instead of a fault
    bool read_only = false;
    bool full_disk = false;
    Saved saved = Saved::UNCHANGED;
    std::string message;   // what start-up prints before the program ends; "" when it runs
};
void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> levels_of_values(int first, int last)
{
    std::vector<uint8_t> bytes;
    for (int cell = 0; cell < 2 * 240; ++cell) {
        bytes.push_back(static_cast<uint8_t>(first + cell % (last - first + 1)));
        if (cell % 240 == 239) {
            bytes.push_back(5);
        }
    }
    return bytes;
}

Saved level_file_saved(Fault fault)
{
    switch (fault) {
    case Fault::MISSING:
    case Fault::EMPTY:
        return Saved::ONE_NEW_LEVEL;
    case Fault::DIRECTORY:
        return Saved::UNCHANGED;
    default:
        return Saved::WHOLE_RECORDS;
    }
}

std::vector<EditorCase> editor_cases()
{
    std::vector<EditorCase> cases;
    for (const Fault fault : FAULTS) {
        const bool refused = fault == Fault::MISSING || fault == Fault::DIRECTORY;
        cases.push_back({"Font" + fault_name(fault), "font.dat", fault, {}, false, false, Saved::UNCHANGED,
                         refused ? "Can't open file font.dat\n" : ""});
    }
    for (const Fault fault : FAULTS) {
        cases.push_back({"Level" + fault_name(fault), "level.dat", fault, {}, false, false, level_file_saved(fault), ""});
    }
    const std::vector<uint8_t> bundled = read_bytes(fs::path(PAIRFALL_DATA_DIR) / "level.dat");
    cases.push_back({"LevelValues16To99", "level.dat", Fault::MISSING, levels_of_values(16, 99), false, false, Saved::UNCHANGED, ""});
    cases.push_back({"LevelValues109To255", "level.dat", Fault::MISSING, levels_of_values(109, 255), false, false, Saved::UNCHANGED, ""});
    cases.push_back({"LevelReadOnly", "level.dat", Fault::MISSING, bundled, true, false, Saved::UNCHANGED, ""});
    cases.push_back({"LevelFullDisk", "level.dat", Fault::MISSING, bundled, false, true, Saved::UNCHANGED, ""});
    return cases;
}

std::vector<uint8_t> expected_level_file(const EditorCase& c, const std::vector<uint8_t>& before)
{
    switch (c.saved) {
    case Saved::UNCHANGED:
        return before;
    case Saved::WHOLE_RECORDS:
        return {before.begin(), before.begin() + static_cast<long>(std::min(before.size() / RECORD_BYTES * RECORD_BYTES, SET_BYTES))};
    case Saved::ONE_NEW_LEVEL:
        return std::vector<uint8_t>(RECORD_BYTES, 0);
    }
    return before;
}

class LeveleditBadInputTest : public ::testing::TestWithParam<EditorCase> {};

TEST_P(LeveleditBadInputTest, NeitherCrashesNorHangsAndASaveGivesTheOldFileOrItsWholeRecords)
{
    const EditorCase& c = GetParam();
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = play_directory("leveledit_bad_" + c.name, {"font.dat", "level.dat"});
    if (!c.level_bytes.empty()) {
        write_bytes(play / "level.dat", c.level_bytes);
    } else {
        spoil(play / c.file, c.fault);
    }
    if (c.read_only) {
        make_read_only(play / c.file);
    }
    std::unique_ptr<FullDisk> full;
    if (c.full_disk) {
        full = std::make_unique<FullDisk>(play);
    }
    auto before = directory_contents(play);

    if (!c.message.empty()) {
        const e2e::ToolResult result = e2e::run_program(display, LEVELEDIT_BINARY, play.string());
        ASSERT_TRUE(result.ended) << "still running at the time limit";
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, c.message);
        EXPECT_TRUE(directory_contents(play) == before) << "a file was changed, added or removed";
        return;
    }
    const std::unique_ptr<e2e::Program> editor = start_program(display, LEVELEDIT_BINARY, {"--no-mouse"}, play, full.get());
    ASSERT_FALSE(open_window(display, "leveledit").empty()) << "no leveledit window";
    // EDIT LEVEL 1 (a new one when there is none), leave the grid, any speed, the level not kept;
    // then Esc and Enter: EXIT WITH SAVE. Where the save fails the menu stays: EXIT WITHOUT SAVE.
    // No key follows one that may end the program before it has had time to: a key that reaches
    // the window while it is being closed can end it with an X error instead of status 0.
    for (const char* key : {"Return", "Return", "Escape", "Return", "n", "Escape", "Return"}) {
        ASSERT_TRUE(e2e::press_keys(display, {key}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    int status = -1;
    if (!editor->wait_end(KEY_SETTLE_MS, status)) {
        ASSERT_TRUE(e2e::press_keys(display, {"Down"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(e2e::press_keys(display, {"Return"}));
        ASSERT_TRUE(editor->wait_end(20000, status)) << "still running at the time limit";
    }
    EXPECT_TRUE(ended_well(status, play)) << "status " << status << " (-1: a signal, the program crashed)";

    if (fs::is_regular_file(play / "level.dat")) {
        before["level.dat"].type = fs::file_type::regular;
        before["level.dat"].bytes = expected_level_file(c, before["level.dat"].bytes);
        if (c.saved == Saved::ONE_NEW_LEVEL && c.fault == Fault::MISSING) {
            before["level.dat"].permissions = fs::status(play / "level.dat").permissions();
        }
    }
    EXPECT_TRUE(directory_contents(play) == before)
        << "level.dat holds " << read_bytes(play / "level.dat").size() << " bytes, or another file changed";
}

INSTANTIATE_TEST_SUITE_P(Files, LeveleditBadInputTest, ::testing::ValuesIn(editor_cases()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

}  // namespace
