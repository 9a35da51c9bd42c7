// pairfall on bad data files, one case each: every file missing, empty, a byte short or long, 1 MiB
// of random bytes or a directory; cell values no editor writes; a read-only level file. Whatever
// the files hold, the program names a missing file it needs and ends, or plays as far as the
// files let it and ends by the leave-play key or EXIT; it never crashes or hangs, and it leaves
// every file as it found it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* DATA_FILES[] = {"level.dat", "prim.pic", "fone.dat", "font.dat"};
// The game cannot start without these; the background is optional.
constexpr const char* NEEDED_FILES[] = {"level.dat", "prim.pic", "font.dat"};
constexpr size_t RANDOM_FILE_BYTES = 1 << 20;
constexpr int PLAYING_LIMIT_MS = 60000;
constexpr int LEVEL_LIMIT_S = 30;
constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 960;   // 4:3: 2 x 640 by 960 / 350 lines

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// Every entry of the play directory: the bytes of a file, the permissions, and what kind it is.
struct Entry {
    fs::file_type type;
    fs::perms permissions;
    std::vector<uint8_t> bytes;
    bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> directory_contents(const fs::path& directory)
{
    std::map<std::string, Entry> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const fs::file_status status = entry.symlink_status();
        contents[entry.path().filename().string()] = {
            status.type(), status.permissions(), entry.is_regular_file() ? read_bytes(entry.path()) : std::vector<uint8_t>{}};
    }
    return contents;
}

enum class Fault : uint8_t { MISSING = 0, EMPTY = 1, ONE_SHORT = 2, ONE_LONG = 3, RANDOM = 4, DIRECTORY = 5 };
constexpr Fault FAULTS[] = {Fault::MISSING, Fault::EMPTY, Fault::ONE_SHORT, Fault::ONE_LONG, Fault::RANDOM, Fault::DIRECTORY};
constexpr const char* FAULT_NAMES[] = {"Missing", "Empty", "OneByteShort", "OneByteLong", "RandomMiB", "Directory"};

void spoil(const fs::path& file, Fault fault)
{
    std::vector<uint8_t> bytes = read_bytes(file);
    fs::remove(file);
    switch (fault) {
    case Fault::MISSING:
        return;
    case Fault::EMPTY:
        bytes.clear();
        break;
    case Fault::ONE_SHORT:
        bytes.pop_back();
        break;
    case Fault::ONE_LONG:
        bytes.push_back(0xC7);
        break;
    case Fault::RANDOM: {
        // The same bytes every run, so that a failure can be looked at again.
        std::mt19937 generator(static_cast<uint32_t>(std::hash<std::string>{}(file.filename().string())));
        bytes.resize(RANDOM_FILE_BYTES);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(generator());
        }
        break;
    }
    case Fault::DIRECTORY:
        fs::create_directory(file);
        return;
    }
    write_bytes(file, bytes);
}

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

// A level is on the screen: the dotted light blue frame left of the left well (x 8..15), drawn at
// every level start, where the background and every text screen are black or magenta.
bool shows_well_frame(const Picture& picture)
{
    const e2e::Region frame = {8 * WINDOW_WIDTH / 640, 20 * WINDOW_HEIGHT / 350, 8 * WINDOW_WIDTH / 640,
                               300 * WINDOW_HEIGHT / 350};
    int blue = 0;
    for (int y = frame.y; y < frame.y + frame.height; ++y) {
        for (int x = frame.x; x < frame.x + frame.width; ++x) {
            const uint32_t rgb = e2e::pixel(picture, x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            blue += b > r + 48 && b > g + 48;
        }
    }
    // Every other pixel is a dot; scaling blends them with the black between.
    return blue > frame.width * frame.height / 4;
}

std::vector<BadInput> bad_inputs()
{
    std::vector<BadInput> cases;
    for (const char* file : DATA_FILES) {
        std::string stem = file;
        stem = stem.substr(0, stem.find('.'));
        stem[0] = static_cast<char>(std::toupper(stem[0]));
        for (const Fault fault : FAULTS) {
            bool needed = false;
            for (const char* name : NEEDED_FILES) {
                needed = needed || std::string(name) == file;
            }
            const bool refused = needed && (fault == Fault::MISSING || fault == Fault::DIRECTORY);
            cases.push_back({stem + FAULT_NAMES[static_cast<int>(fault)], file, fault, {}, false,
                             refused ? "Can't open file " + std::string(file) + "\n" : ""});
        }
    }
    cases.push_back({"LevelValues16To99", "level.dat", Fault::MISSING, levels_of_values(16, 99), false, ""});
    cases.push_back({"LevelValues109To255", "level.dat", Fault::MISSING, levels_of_values(109, 255), false, ""});
    cases.push_back({"LevelReadOnly", "level.dat", Fault::MISSING, read_bytes(fs::path(PAIRFALL_DATA_DIR) / "level.dat"), true, ""});
    return cases;
}

fs::path prepare_play_directory(const BadInput& input)
{
    const fs::path directory = fs::path(::testing::TempDir()) / ("pairfall_bad_" + input.name);
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const char* file : DATA_FILES) {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, directory / file);
    }
    if (!input.level_bytes.empty()) {
        write_bytes(directory / "level.dat", input.level_bytes);
    } else {
        spoil(directory / input.file, input.fault);
    }
    if (input.read_only) {
        fs::permissions(directory / input.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    return directory;
}

bool level_shown(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LEVEL_LIMIT_S);
    while (std::chrono::steady_clock::now() < deadline) {
        Picture picture;
        if (e2e::capture_window(display, window, (play / ".." / (play.filename().string() + ".png")).string(), picture) &&
            picture.width == WINDOW_WIDTH && picture.height == WINDOW_HEIGHT && shows_well_frame(picture)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// SIGHT on (an unrated match), START GAME, the ten keys, a level on the screen when the file has
// one; then the leave-play key and Esc by turns: the first ends a level in play, the second goes
// on from the end picture and leaves the menu.
bool play_and_leave(const e2e::VirtualDisplay& display, e2e::Program& game, const fs::path& play, bool has_level,
                    int& status)
{
    const std::string window = e2e::find_window(display, "pairfall");
    if (window.empty() || !e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT) ||
        !e2e::focus_window(display, window)) {
        ADD_FAILURE() << "no pairfall window";
        return game.wait_end(1000, status);
    }
    e2e::press_keys(display, {"Down", "Down", "Return", "Up", "Up", "Return"});
    e2e::press_keys(display, {"q", "a", "w", "d", "s", "Left", "Up", "Right", "Down", "p"});
    if (has_level) {
        EXPECT_TRUE(level_shown(display, window, play)) << "no level came on the screen";
    }
    for (int waited_ms = 0; waited_ms < PLAYING_LIMIT_MS; waited_ms += 1000) {
        e2e::press_keys(display, {"q"});
        if (game.wait_end(500, status)) {
            return true;
        }
        e2e::press_keys(display, {"Escape"});
        if (game.wait_end(500, status)) {
            return true;
        }
    }
    return false;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, NeitherCrashesNorHangsAndLeavesTheFilesAsTheyWere)
{
    const BadInput& input = GetParam();
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    const fs::path play = prepare_play_directory(input);
    const std::map<std::string, Entry> before = directory_contents(play);
    if (!input.message.empty()) {
        const e2e::ToolResult result = e2e::run_program(display, PAIRFALL_BINARY, play.string());
        ASSERT_TRUE(result.ended) << "still running at the time limit";
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, input.message);
    } else {
        e2e::Program game(display, PAIRFALL_BINARY, {}, play.string());
        int status = -1;
        // Only an empty level file holds no level.
        const bool has_level = !(input.file == "level.dat" && input.fault == Fault::EMPTY && input.level_bytes.empty());
        ASSERT_TRUE(play_and_leave(display, game, play, has_level, status)) << "still running at the time limit";
        EXPECT_EQ(status, 0) << "-1 is a signal: the program crashed";
    }
    EXPECT_TRUE(directory_contents(play) == before) << "a file was changed, added or removed";
}

INSTANTIATE_TEST_SUITE_P(Pairfall, BadInputTest, ::testing::ValuesIn(bad_inputs()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
