#include "game/rules/background.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "tests/art/test_files.h"

namespace {

constexpr uint8_t RUN = 0xC0;
constexpr int32_t ROW = 80;

class BackgroundTest : public testing::Test {
protected:
    void SetUp() override
    {
        boot_machine(backend);
        machine().video.set_mode(0x03);
        // Leftovers of an earlier picture, which loading must wipe.
        machine().video.planar.select_planes(15);
        for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            machine().video.planar.write(offset, 0xE7);
        }
    }
    void load(const std::vector<uint8_t>& file)
    {
        const std::string path = temp_path("fone.dat");
        write_bytes(path, file);
        load_background(path.c_str());
    }
    uint8_t at(int line, int plane, int x) const { return machine().video.planar.plane_byte(plane, line * ROW + x); }
    // Number of bytes of the decoded stream (line, plane, x order) that are not 0.
    int drawn_bytes() const
    {
        int count = 0;
        for (int plane = 0; plane < 4; ++plane) {
            for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
                count += machine().video.planar.plane_byte(plane, offset) != 0;
            }
        }
        return count;
    }

    HeadlessBackend backend;
};

TEST_F(BackgroundTest, MissingFileLeavesABlackGraphicsScreen)
{
    load_background(temp_path("absent.dat").c_str());
    EXPECT_EQ(machine().video.mode, VideoMode::GRAPHICS);
    EXPECT_EQ(drawn_bytes(), 0);
}

TEST_F(BackgroundTest, FilesTooShortForOneCodeDrawNothing)
{
    for (const std::vector<uint8_t>& file : {std::vector<uint8_t>{}, {0x55}, {0x00, RUN + 5}}) {
        SetUp();
        load(file);
        EXPECT_EQ(machine().video.mode, VideoMode::GRAPHICS);
        EXPECT_EQ(drawn_bytes(), 0) << file.size();
    }
}

TEST_F(BackgroundTest, TheFirstCodeIsTakenEvenWhenNothingFollowsIt)
{
    // The end is looked for after each code, so a picture of one literal shows it.
    load({0x55, 0x3C});
    EXPECT_EQ(at(0, 0, 0), 0x3C);
    EXPECT_EQ(drawn_bytes(), 1);
}

TEST_F(BackgroundTest, FirstByteIsSkippedEvenWhenItLooksLikeARun)
{
    load({RUN + 5, 0x11, 0x22, RUN, 0x00});
    EXPECT_EQ(at(0, 0, 0), 0x11);
    EXPECT_EQ(at(0, 0, 1), 0x22);
    EXPECT_EQ(drawn_bytes(), 2);
}

TEST_F(BackgroundTest, RunOfZeroWritesNothingButUsesItsTwoBytes)
{
    load({0, 0x05, RUN, 0x77, 0x06, RUN + 2, 0x00, 0x07, RUN + 1, 0x08});
    EXPECT_EQ(at(0, 0, 0), 0x05);
    EXPECT_EQ(at(0, 0, 1), 0x06);
    EXPECT_EQ(at(0, 0, 2), 0x00);
    EXPECT_EQ(at(0, 0, 3), 0x00);
    EXPECT_EQ(at(0, 0, 4), 0x07);
    EXPECT_EQ(at(0, 0, 5), 0x08);
    EXPECT_EQ(drawn_bytes(), 4);
}

TEST_F(BackgroundTest, LastLoneLiteralIsNotDrawnButALastRunIs)
{
    load({0, 0x11, 0x22});
    EXPECT_EQ(at(0, 0, 0), 0x11);
    EXPECT_EQ(at(0, 0, 1), 0x00);

    SetUp();
    load({0, 0x11, RUN + 2, 0x33});
    EXPECT_EQ(at(0, 0, 1), 0x33);
    EXPECT_EQ(at(0, 0, 2), 0x33);
    EXPECT_EQ(drawn_bytes(), 3);
}

// Codes that put value into every byte of the stream up to (line, plane, x), exclusive.
std::vector<uint8_t> fill_up_to(int line, int plane, int x, uint8_t value)
{
    std::vector<uint8_t> file{0};
    for (int left = (line * 4 + plane) * ROW + x; left > 0; left -= 63) {
        file.push_back(static_cast<uint8_t>(RUN + std::min(left, 63)));
        file.push_back(value);
    }
    return file;
}

TEST_F(BackgroundTest, RunGoesOnAcrossPlaneRowsAndLines)
{
    // 63 copies from 10 bytes before the end of plane 3's row of line 5: 10 there, 53 on line 6.
    std::vector<uint8_t> file = fill_up_to(5, 3, 70, 0x01);
    file.insert(file.end(), {RUN + 63, 0xAB, 0x3C, RUN, 0x00});
    load(file);
    EXPECT_EQ(at(5, 3, 69), 0x01);
    for (int x = 70; x < 80; ++x) {
        EXPECT_EQ(at(5, 3, x), 0xAB) << x;
    }
    for (int x = 0; x < 53; ++x) {
        EXPECT_EQ(at(6, 0, x), 0xAB) << x;
    }
    EXPECT_EQ(at(6, 0, 53), 0x3C);
    EXPECT_EQ(at(6, 0, 54), 0x00);
    EXPECT_EQ(at(6, 1, 0), 0x00);

    // The same within a line: from plane 0's row into plane 1's.
    SetUp();
    file = fill_up_to(0, 0, 79, 0x01);
    file.insert(file.end(), {RUN + 3, 0x42, RUN, 0x00});
    load(file);
    EXPECT_EQ(at(0, 0, 79), 0x42);
    EXPECT_EQ(at(0, 1, 0), 0x42);
    EXPECT_EQ(at(0, 1, 1), 0x42);
    EXPECT_EQ(at(0, 1, 2), 0x00);
}

TEST_F(BackgroundTest, ShortFileLeavesTheRestBlack)
{
    std::vector<uint8_t> file = fill_up_to(100, 2, 17, 0xFF);
    file.insert(file.end(), {RUN, 0x00});
    load(file);
    EXPECT_EQ(at(100, 2, 16), 0xFF);
    EXPECT_EQ(at(100, 2, 17), 0x00);
    EXPECT_EQ(drawn_bytes(), (100 * 4 + 2) * ROW + 17);
}

// A picture larger than one chunk, with a run code as the last byte of the first chunk: the run
// must still get its value byte from the next chunk. Trailing bytes after the last line are ignored.
TEST_F(BackgroundTest, RunCodeAtTheEndOfAChunkIsCarriedIntoTheNextAndTrailingBytesAreIgnored)
{
    std::vector<uint8_t> file{0};
    while (file.size() < 1 + BACKGROUND_CHUNK - 1) {
        file.push_back(static_cast<uint8_t>(1 + file.size() % 0xBF));
    }
    const size_t literals = file.size() - 1;
    file.insert(file.end(), {RUN + 40, 0x99});
    for (size_t left = 112000 - literals - 40; left > 0; left -= std::min<size_t>(left, 63)) {
        file.push_back(static_cast<uint8_t>(RUN + std::min<size_t>(left, 63)));
        file.push_back(0x66);
    }
    file.resize(file.size() + 50000, 0xC7);   // an oversized file: nothing of this may show
    load(file);
    const auto stream_byte = [this](size_t index) {
        const size_t plane_row = index / ROW;
        return at(static_cast<int>(plane_row / 4), static_cast<int>(plane_row % 4), static_cast<int>(index % ROW));
    };
    EXPECT_EQ(stream_byte(literals - 1), file[literals]);
    for (size_t i = literals; i < literals + 40; ++i) {
        ASSERT_EQ(stream_byte(i), 0x99) << i;
    }
    EXPECT_EQ(stream_byte(literals + 40), 0x66);
    EXPECT_EQ(stream_byte(112000 - 1), 0x66);
}

}  // namespace
