#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/match/program_run.h"
#include "game/comforts/saved_keys.h"
#include "game/options/options.h"
#include "game/replay/play_options.h"
#include "game/replay/recorder.h"
#include "game/replay/recording_file.h"
#include "game/replay/replay.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// pairfall with these arguments in the current directory.
Outcome pairfall(const std::string& arguments)
{
    const int raw = std::system(("'" PAIRFALL_BINARY "' " + arguments + " >out.txt 2>err.txt").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, contents("out.txt"), contents("err.txt")};
}

// A play directory with the bundled files, the current directory while the case runs.
class ReplayRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : RECORDED_FILES) {
            if (fs::exists(fs::path(PAIRFALL_DATA_DIR) / file)) {
                fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, play_.path() / file);
            }
        }
    }
    TempDir play_;
};

// The kept recordings, remade by the target "replays" only: each a whole match of the bundled
// levels that still plays as it did.
TEST_F(ReplayRunTest, TheKeptRecordingsVerifyAgainstTheBundledFiles)
{
    int kept = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(REPLAYS_DIR)) {
        if (entry.path().extension() != ".pfr") {
            continue;
        }
        ++kept;
        const Outcome run = pairfall("--replay '" + entry.path().string() + "' --verify");
        EXPECT_EQ(run.status, 0) << entry.path() << ": " << run.err;
        EXPECT_EQ(run.out, "the recording verifies: 16 level ends met\n") << entry.path();
    }
    EXPECT_GE(kept, 2);
    EXPECT_FALSE(fs::exists("printer.txt"));
    EXPECT_FALSE(fs::exists("ratings.dat"));
}

TEST_F(ReplayRunTest, ABadRecordingIsNamedInOneLineWithStatusTwo)
{
    const std::string good = contents(fs::path(REPLAYS_DIR) / "drops.pfr");
    ASSERT_GT(good.size(), 1000u);
    std::string random_bytes(1 << 20, '\0');
    std::mt19937 random(5);
    for (char& byte : random_bytes) {
        byte = static_cast<char>(random());
    }
    std::string huge_count = good;
    huge_count.replace(112, 4, "\xFF\xFF\xFF\x7F");   // no rating file nor key file kept
    std::string other_format = good;
    other_format[10] = 3;
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"empty", "", "pairfall: bad.pfr: not a recording of this game\n"},
        {"random", random_bytes, "pairfall: bad.pfr: not a recording of this game\n"},
        {"short", good.substr(0, 50), "pairfall: bad.pfr: cut short in its header\n"},
        {"truncated", good.substr(0, good.size() - 100), "pairfall: bad.pfr: cut short in its events\n"},
        {"other format", other_format, "pairfall: bad.pfr: a recording of format 3, this program reads formats 1 and 2\n"},
        {"huge count", huge_count, "pairfall: bad.pfr: holds 2147483647 records, more than the 2097152 a recording may\n"},
    };
    for (const auto& c : cases) {
        write("bad.pfr", c.bytes);
        const Outcome run = pairfall("--replay bad.pfr --verify");
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.err, c.line) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
    const Outcome missing = pairfall("--replay none.pfr --verify");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "pairfall: none.pfr: no such recording\n");
}

// The last level changed in one cell: refused as another file, and forced, the match goes as
// recorded up to that level.
TEST_F(ReplayRunTest, AnotherLevelFileIsRefusedAndForcedDiffersFromItsChangedLevelOn)
{
    fs::copy_file(fs::path(REPLAYS_DIR) / "drops.pfr", "drops.pfr");
    std::string levels = contents("level.dat");
    constexpr size_t LEVEL_BYTES = 241;
    ASSERT_EQ(levels.size(), 16 * LEVEL_BYTES);
    levels[15 * LEVEL_BYTES + 100] = static_cast<char>(levels[15 * LEVEL_BYTES + 100] ^ 1);
    write("level.dat", levels);
    const Outcome refused = pairfall("--replay drops.pfr --verify");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "pairfall: level.dat is not the file drops.pfr was recorded with (--force replays it anyway)\n");
    const Outcome forced = pairfall("--replay drops.pfr --verify --force");
    EXPECT_EQ(forced.status, 1) << forced.err;
    EXPECT_EQ(forced.out, "level 16 differs from the recording\n");
}

// A kept recording as the structure the reader makes of it.
Recording kept_recording(const char* name)
{
    const std::string bytes = contents(fs::path(REPLAYS_DIR) / name);
    auto read = read_recording(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return std::get<Recording>(std::move(read));
}

// The recording without what comes at or after this moment, and without its end, as a file cut
// short and mended to a whole one would be.
Recording cut_at(Recording recording, uint64_t at_ns)
{
    std::erase_if(recording.events, [at_ns](const InputEvent& event) { return event.at_ns >= at_ns; });
    std::erase_if(recording.checks, [at_ns](const LevelCheck& check) { return check.at_ns >= at_ns; });
    recording.end_ns.reset();
    return recording;
}

// Recordings that are well formed but not of this run: each names where the run parts from it,
// as soon as the run can no longer go as recorded, and never waits for input that cannot come.
TEST_F(ReplayRunTest, ADamagedRecordingNamesWhereTheRunPartsFromIt)
{
    const Recording whole = kept_recording("drops.pfr");
    ASSERT_EQ(whole.checks.size(), 16u);
    ASSERT_TRUE(whole.end_ns.has_value());
    Recording other_status = whole;
    other_status.end_status = 1;
    Recording no_end = whole;
    no_end.end_ns.reset();
    // The Esc that ends the program at the menu, a key that moves the highlight: the program
    // waits at the menu.
    Recording no_escape = whole;
    ASSERT_EQ(no_escape.events.back().kind, InputKind::BIOS_KEY);
    no_escape.events.back().a = 0x5000;
    // The last key of level 1 made the pause key: the game stands paused from there on.
    Recording paused = whole;
    const auto last_in_level_1 = std::find_if(paused.events.rbegin(), paused.events.rend(), [&](const InputEvent& event) {
        return event.kind == InputKind::KEY_DOWN && event.at_ns < whole.checks[0].at_ns;
    });
    ASSERT_NE(last_in_level_1, paused.events.rend());
    last_in_level_1->a = 0x13;
    const struct {
        const char* name;
        Recording recording;
        int status;
        const char* line;
    } cases[] = {
        {"whole", whole, 0, "the recording verifies: 16 level ends met"},
        {"another exit status", other_status, 1, "the run differs from the recording after its last level end"},
        // A recording without its end record goes on beyond its last event: this run ended.
        {"end record gone", no_end, 1, "the run differs from the recording after its last level end"},
        {"no Esc at the end", no_escape, 1, "the run differs from the recording after its last level end"},
        {"paused in level 1", paused, 1, "level 1 differs from the recording"},
        // Cut in the middle of a level: that level is not played to its end.
        {"cut in level 6", cut_at(whole, (whole.checks[4].at_ns + whole.checks[5].at_ns) / 2), 1,
         "level 6 (after the recording's last level end) differs from the recording"},
        // Cut after the match, before the Esc at the menu: the match's own recording is such.
        {"cut after the match", cut_at(whole, whole.events.back().at_ns), 0, "the recording verifies: 16 level ends met"},
    };
    for (const auto& c : cases) {
        std::string line;
        EXPECT_EQ(verify_replay(c.recording, headless_check_machine, line), c.status) << c.name << ": " << line;
        EXPECT_EQ(line, c.line) << c.name;
    }
}

TEST_F(ReplayRunTest, TheReplayFlagsGoWithReplayOnly)
{
    for (const char* arguments : {"--verify", "--speed 4", "--force", "--record a.pfr --replay b.pfr"}) {
        const Outcome run = pairfall(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("go"), std::string::npos) << arguments << ": " << run.err;
    }
    EXPECT_EQ(pairfall("--replay a.pfr --speed 0").status, 2);
    EXPECT_EQ(pairfall("--replay a.pfr --speed 2000").status, 2);
}

}  // namespace

namespace {

// SIGHT on, START GAME, the ten keys; the window closed in the first level, or the leave-play key.
std::vector<uint8_t> left_match(HeadlessBackend& backend, bool by_closing)
{
    constexpr uint16_t KEYS[] = {0x51, 0x51, 0x28, 0x52, 0x52, 0x28, 0x14, 0x04, 0x1A,
                                 0x07, 0x16, 0x50, 0x52, 0x4F, 0x51, 0x13};
    uint32_t tick = 2;
    for (uint16_t key : KEYS) {
        backend.key_tap(tick, key);
        tick += 2;
    }
    backend.key_tap(tick + 150, 0x16);   // a drop
    if (by_closing) {
        backend.close_window(tick + 160);
    } else {
        backend.key_tap(tick + 160, 0x14);
    }
    boot_machine(backend);
    Recorder recorder("", 0);
    recorder.finish(run_program());
    const std::string kept = contents(Recorder::LAST_MATCH_FILE);
    return {kept.begin(), kept.end()};
}

}  // namespace

// A match left by the leave-play key or a closed window keeps its recording all the same, written
// on the way out, and it replays to the same end.
TEST_F(ReplayRunTest, AMatchLeftOrClosedKeepsItsRecordingAsTheLastMatch)
{
    for (const bool by_closing : {true, false}) {
        fs::remove(Recorder::LAST_MATCH_FILE);
        HeadlessBackend::Options options;
        options.mouse_present = true;
        HeadlessBackend backend(options);
        const std::vector<uint8_t> bytes = left_match(backend, by_closing);
        const auto read = read_recording(bytes);
        ASSERT_TRUE(std::holds_alternative<Recording>(read)) << by_closing;
        const Recording& recording = std::get<Recording>(read);
        ASSERT_TRUE(recording.end_ns.has_value());
        EXPECT_EQ(recording.events.back().kind, by_closing ? InputKind::CLOSE : InputKind::KEY_DOWN);
        std::string line;
        EXPECT_EQ(verify_replay(recording, headless_check_machine, line), 0) << line;
        EXPECT_EQ(line, "the recording verifies: 0 level ends met");
    }
}

// With remember_keys the game starts with the keys an earlier run saved: the recording keeps them,
// and the match replays with them whatever the play directory's key file says by then, which the
// replay leaves as it was.
TEST_F(ReplayRunTest, AMatchWithRememberedKeysReplaysWithThemAfterTheKeyFileChanged)
{
    Options chosen;
    chosen.remember_keys = true;
    set_options(chosen);
    // q a w d s, the arrows, p: s drops the first player's piece.
    const std::string saved = {0x10, 0x1E, 0x11, 0x20, 0x1F, 0x4B, 0x48, 0x4D, 0x50, 0x19};
    write(KEYS_FILE, saved);
    HeadlessBackend backend(HeadlessBackend::Options{});
    // SIGHT on, START GAME, which goes straight to the match; a drop, then the leave-play key.
    uint32_t tick = 2;
    for (const uint16_t key : {0x51, 0x51, 0x28, 0x52, 0x52, 0x28}) {
        backend.key_tap(tick, key);
        tick += 2;
    }
    backend.key_tap(tick + 150, 0x16);
    backend.key_tap(tick + 160, 0x14);
    boot_machine(backend);
    {
        Recorder recorder("", play_options_of(options()));
        recorder.finish(run_program());
    }
    set_options(Options{});
    const std::string kept = contents(Recorder::LAST_MATCH_FILE);
    const auto read = read_recording(std::vector<uint8_t>(kept.begin(), kept.end()));
    ASSERT_TRUE(std::holds_alternative<Recording>(read));
    const Recording& recording = std::get<Recording>(read);
    ASSERT_TRUE(recording.keys_copy.has_value());
    EXPECT_EQ(std::string(recording.keys_copy->begin(), recording.keys_copy->end()), saved);

    for (const char* now : {"", "qawdsQAWDS"}) {
        fs::remove(KEYS_FILE);
        if (*now != '\0') {
            write(KEYS_FILE, now);
        }
        const Outcome run = pairfall(std::string("--replay ") + Recorder::LAST_MATCH_FILE + " --verify");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "the recording verifies: 0 level ends met\n");
        EXPECT_EQ(fs::exists(KEYS_FILE), *now != '\0');
        if (*now != '\0') {
            EXPECT_EQ(contents(KEYS_FILE), now);
        }
    }
}
