// pairfall on bad data files, one case each: every file missing, empty, a byte short or long, 1 MiB
// of random bytes or a directory; cell values no editor writes; a read-only level file. Whatever
// the files hold, the program names a missing file it needs and ends, or plays as far as the
// files let it and ends by the leave-play key or EXIT; it never crashes or hangs, and it leaves
// every file as it found it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ini_options.h"
#include "bad_files.h"
#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace bad_files;

const std::vector<std::string> DATA_FILES = {"level.dat", "prim.pic", "fone.dat", "font.dat"};
// The game cannot start without these; the background is optional.
constexpr const char* NEEDED_FILES[] = {"level.dat", "prim.pic", "font.dat"};
constexpr int PLAYING_LIMIT_MS = 60000;
constexpr int KEY_SETTLE_MS = 3000;

// Two levels of every value from first to last, one value a cell, at the slowest speed.
std::vector<uint8_t> levels_of_values(int first, int last)
{
    std::vector<uint8_t> bytes;
    for (int record = 0; record < 2; ++record) {
        for (int cell = 0; cell < 240; ++cell) {
            bytes.push_back(static_cast<uint8_t>(first + (record * 240 + cell) % (last - first + 1)));
        }
        bytes.push_back(9);
    }
    return bytes;
}

struct BadInput {
    std::string name;
    std::string file;
    Fault fault = Fault::MISSING;
    std::vector<uint8_t> level_bytes;   // when not empty, level.dat's contents instead of a fault
    bool read_only = false;
    std::string message;   // what start-up prints before the program ends; "" when it plays
};
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }

std::vector<BadInput> bad_inputs()
{
    std::vector<BadInput> cases;
    for (const std::string& file : DATA_FILES) {
        std::string stem = file.substr(0, file.find('.'));
        stem[0] = static_cast<char>(std::toupper(stem[0]));
        for (const Fault fault : FAULTS) {
            bool needed = false;
            for (const char* name : NEEDED_FILES) {
                needed = needed || file == name;
            }
            const bool refused = needed && (fault == Fault::MISSING || fault == Fault::DIRECTORY);
            cases.push_back({stem + fault_name(fault), file, fault, {}, false, refused ? "Can't open file " + file + "\n" : ""});
        }
    }
    cases.push_back({"LevelValues16To99", "level.dat", Fault::MISSING, levels_of_values(16, 99), false, ""});
    cases.push_back({"LevelValues109To255", "level.dat", Fault::MISSING, levels_of_values(109, 255), false, ""});
    cases.push_back({"LevelReadOnly", "level.dat", Fault::MISSING, read_bytes(fs::path(PAIRFALL_DATA_DIR) / "level.dat"), true, ""});
    return cases;
}

fs::path prepare_play_directory(const BadInput& input)
{
    const fs::path directory = play_directory("pairfall_bad_" + input.name, DATA_FILES);
    if (!input.level_bytes.empty()) {
        write_bytes(directory / "level.dat", input.level_bytes);
    } else {
        spoil(directory / input.file, input.fault);
    }
    if (input.read_only) {
        make_read_only(directory / input.file);
    }
    return directory;
}

// SIGHT on (an unrated match), START GAME, the ten keys, a level on the screen when the file has
// one; then the leave-play key and Esc by turns: the first ends a level in play, the second goes
// on from the end picture and leaves the menu.
bool play_and_leave(const e2e::VirtualDisplay& display, e2e::Program& game, const fs::path& play, bool has_level,
                    int& status)
{
    const std::string window = open_window(display, "pairfall");
    if (window.empty()) {
        ADD_FAILURE() << "no pairfall window";
        return game.wait_end(1000, status);
    }
    e2e::press_keys(display, {"Down", "Down", "Return", "Up", "Up", "Return"});
    e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"});
    if (has_level) {
        EXPECT_TRUE(level_shown(display, window, play.string() + ".png")) << "no level came on the screen";
    }
    // A key that reaches the window while it is being closed can end the program with an X error
    // instead of status 0: each key gets time to end it before the next one.
    for (int waited_ms = 0; waited_ms < PLAYING_LIMIT_MS; waited_ms += 2 * KEY_SETTLE_MS) {
        for (const char* key : {"q", "Escape"}) {
            e2e::press_keys(display, {key});
            if (game.wait_end(KEY_SETTLE_MS, status)) {
                return true;
            }
        }
    }
    return false;
}

class PairfallBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(PairfallBadInputTest, NeitherCrashesNorHangsAndLeavesTheFilesAsTheyWere)
{
    const BadInput& input = GetParam();
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = prepare_play_directory(input);
    const auto before = directory_contents(play, INI_FILE_NAME);
    if (!input.message.empty()) {
        const e2e::ToolResult result = e2e::run_program(display, PAIRFALL_BINARY, play.string());
        ASSERT_TRUE(result.ended) << "still running at the time limit";
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, input.message);
    } else {
        const std::unique_ptr<e2e::Program> game = start_program(display, PAIRFALL_BINARY, {}, play);
        int status = -1;
        // Only an empty level file holds no level.
        const bool has_level = !(input.file == "level.dat" && input.fault == Fault::EMPTY && input.level_bytes.empty());
        ASSERT_TRUE(play_and_leave(display, *game, play, has_level, status)) << "still running at the time limit";
        EXPECT_TRUE(ended_well(status, play)) << "status " << status << " (-1: a signal, the program crashed)";
    }
    // Besides the recording of the match, which the game keeps beside its files.
    auto after = directory_contents(play, INI_FILE_NAME);
    after.erase("last-match.pfr");
    EXPECT_TRUE(after == before) << "a file was changed, added or removed";
}

// A pipe, a link to nothing or a circle of links named pairfall.ini: both programs say so in one
// line at once and go on with every option off, as for a directory; the open of a pipe would wait
// for a writer. pairfall then finds no recording, leveledit no display: each ends by itself.
TEST(IniBadInput, APipeOrABrokenLinkIsNoConfigurationForEitherProgram)
{
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    enum class Stand { PIPE, DANGLING, LOOP };
    for (const Stand stand : {Stand::PIPE, Stand::DANGLING, Stand::LOOP}) {
        SCOPED_TRACE(static_cast<int>(stand));
        const fs::path play = play_directory("ini_bad_input", DATA_FILES);
        const fs::path ini = play / INI_FILE_NAME;
        if (stand == Stand::PIPE) {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
        } else if (stand == Stand::DANGLING) {
            fs::create_symlink("nowhere.ini", ini);
        } else {
            fs::create_symlink("other.ini", ini);
            fs::create_symlink(INI_FILE_NAME, play / "other.ini");
        }
        const e2e::ToolResult game = e2e::run_program(display, PAIRFALL_BINARY, play.string(), 10000, {},
                                                      {"--here", "--replay", "/nonexistent"});
        ASSERT_TRUE(game.ended) << "pairfall waits";
        EXPECT_EQ(game.status, 2);
        EXPECT_EQ(game.errors, "pairfall: pairfall.ini is not a configuration file; every option is off\n"
                               "pairfall: /nonexistent: no such recording\n");
        const e2e::ToolResult editor = e2e::run_program(display, LEVELEDIT_BINARY, play.string(), 10000,
                                                        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"--here"});
        ASSERT_TRUE(editor.ended) << "leveledit waits";
        EXPECT_EQ(editor.errors.rfind("leveledit: pairfall.ini is not a configuration file; every option is off\n", 0), 0u)
            << editor.errors;
        EXPECT_EQ(fs::is_fifo(fs::symlink_status(ini)), stand == Stand::PIPE);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PairfallBadInputTest, ::testing::ValuesIn(bad_inputs()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
