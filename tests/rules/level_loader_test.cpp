/*
 * Writes small level files, loads records from them with load_level and checks both wells, the
 * kept level_buffer, the fall ticks and the speed text. A record is 241 bytes: 24 rows of 10
 * cells, bottom row first, then the fall ticks. Record k therefore starts at byte 241 * k.
 */
#include <cstdio>

#include "common/level_record.h"
#include "game/rules/landing.h"
#include "game/rules/level_loader.h"
#include "game/rules/random.h"
#include "tests/rules/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class LevelLoaderTest : public GameTest {
protected:
    // Runs before the members are destroyed, so the file is closed while dir still exists.
    void TearDown() override
    {
        if (gs.level_file != nullptr) {
            std::fclose(gs.level_file);
        }
    }
    void open_levels(const std::vector<uint8_t>& bytes)
    {
        // The file is opened by its bare name, which relies on dir being the working directory.
        dir.write("level.dat", bytes);
        gs.level_file = std::fopen("level.dat", "rb");
        ASSERT_NE(gs.level_file, nullptr);
    }
    TempDir dir;
};

// Record k: cell (record row r, column c) = k + r (a colour 1..), with special cells set by the case.
std::vector<uint8_t> record(int k, uint8_t fall_ticks)
{
    std::vector<uint8_t> bytes(241, 0);
    for (int r = 0; r < 24; ++r) {
        // One square per row, on a diagonal, so no row is full. Colours wrap within 1..15: k = 1,
        // r = 14 gives column 4, colour 1 + 15 % 15 = 1.
        bytes[r * 10 + (r % 10)] = static_cast<uint8_t>(1 + (k + r) % 15);
    }
    bytes[240] = fall_ticks;
    return bytes;
}

TEST_F(LevelLoaderTest, RecordFillsBothWellsBottomRowFirst)
{
    std::vector<uint8_t> file;
    for (int k = 0; k < 3; ++k) {
        const std::vector<uint8_t> bytes = record(k, static_cast<uint8_t>(k + 4));
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    file[241 + 0] = 13;          // record 1, bottom row, column 0: raw bytes, no translation
    file[241 + 1] = 10;
    file[241 + 2] = 26;
    file[241 + 239] = 104;       // top row, column 9
    open_levels(file);
    // Starts from a full well, so the load must also write the empty cells.
    fill_well(0, std::vector<std::string>(24, "##########"));
    load_level(gs, 1);
    EXPECT_EQ(gs.fall_ticks, (std::array<int8_t, 2>{5, 5}));
    EXPECT_EQ(gs.speed_text[0][0], '5');
    EXPECT_EQ(gs.speed_text[1][0], '5');
    for (int player = 0; player < 2; ++player) {
        for (int r = 0; r < 24; ++r) {
            for (int c = 0; c < 10; ++c) {
                ASSERT_EQ(gs.wells.at(player, c, 23 - r), file[241 + r * 10 + c]) << player << " " << c << "," << r;
            }
        }
        EXPECT_EQ(gs.wells.at(player, 0, FLOOR_ROW), FLOOR_VALUE);
        expect_screen_shows_well(player);
    }
    EXPECT_EQ(gs.wells.at(0, 9, 0), 104);
    EXPECT_EQ(gs.wells.at(1, 0, 23), 13);
    EXPECT_EQ(std::vector<uint8_t>(gs.level_buffer.begin(), gs.level_buffer.end()),
              std::vector<uint8_t>(file.begin() + 241, file.begin() + 482));
}

TEST_F(LevelLoaderTest, IndefiniteSquaresBecomeTheSameBonusInBothWellsAndStaySo)
{
    std::vector<uint8_t> bytes = record(0, 9);
    // Kept in ascending order, because the expected values below are drawn in the order the loader
    // meets the cells.
    const int indefinite[] = {3, 57, 58, 200, 239};
    for (const int i : indefinite) {
        bytes[i] = BONUS_INDEFINITE;
    }
    open_levels(bytes);
    seed_random(gs, 555);
    uint32_t state = 555;
    load_level(gs, 0);
    for (const int i : indefinite) {
        // One draw serves both wells. A generator value of 20000 gives 20000 * 8 / 32768 = 4, so
        // the cell becomes 104.
        const auto expected = static_cast<uint8_t>(100 + expected_below(state, 8));
        EXPECT_EQ(gs.level_buffer[i], expected) << i;
        EXPECT_EQ(gs.wells.at(0, i % 10, 23 - i / 10), expected) << i;
        EXPECT_EQ(gs.wells.at(1, i % 10, 23 - i / 10), expected) << i;
    }
    // Nine ticks show as '1' and five, in the test above, as '5': slower falling gives a lower
    // figure.
    EXPECT_EQ(gs.speed_text[0][0], '1');
    // A "to start" refill brings the same squares back, with no new draw.
    state = gs.random_state;
    // The refill uses up this single bomb, so a shape enters next and next_shape is drawn again.
    gs.bombs[1] = 1;
    gs.shape[1] = BOMB_SHAPE;
    reset_well_to_level(gs, 1);
    for (const int i : indefinite) {
        EXPECT_EQ(gs.wells.at(1, i % 10, 23 - i / 10), gs.level_buffer[i]) << i;
    }
    // The only draw is the new piece's next_shape.
    expected_below(state, 7);
    EXPECT_EQ(gs.random_state, state);
}

TEST_F(LevelLoaderTest, AShortLastRecordOverwritesOnlyWhatItHolds)
{
    std::vector<uint8_t> file = record(0, 3);
    std::vector<uint8_t> second = record(1, 7);
    file.insert(file.end(), second.begin(), second.end());
    file.insert(file.end(), 18, 9);   // 500 bytes: two whole records
    open_levels(file);
    // Loaded first so that bytes 18 to 240 have known contents when the 18 bytes of record 2
    // arrive.
    load_level(gs, 1);
    load_level(gs, 2);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(gs.level_buffer[i], 9);
    }
    for (int i = 18; i < 241; ++i) {
        EXPECT_EQ(gs.level_buffer[i], second[i]) << i;
    }
    // The ticks are byte 240, beyond the short record, so record 1's value stays in force.
    EXPECT_EQ(gs.fall_ticks[0], 7);
}

}  // namespace
