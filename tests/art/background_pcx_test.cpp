// The background decoder against an independent one: our coded bytes behind a standard PCX header
// (4 planes of 1 bit, 80 bytes a plane row) are decoded by netpbm's pcxtoppm, and every pixel must
// show the colour that load_background put on the planar screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "background_code.h"
#include "game/rules/background.h"
#include "pixmap.h"
#include "platform/headless/headless_backend.h"
#include "tests/art/test_files.h"

namespace {

constexpr int WIDTH = 640;
constexpr int LINES = 350;

void put16(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// fone.dat minus its first byte, behind a PCX header with the standard EGA palette.
std::vector<uint8_t> as_pcx(const std::vector<uint8_t>& fone)
{
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 10;   // maker
    pcx[1] = 5;    // version
    pcx[2] = 1;    // run-length coded
    pcx[3] = 1;    // bits per pixel and plane
    put16(pcx, 8, WIDTH - 1);
    put16(pcx, 10, LINES - 1);
    put16(pcx, 12, 72);
    put16(pcx, 14, 72);
    for (int colour = 0; colour < 16; ++colour) {
        const Rgb rgb = Palette::ega_rgb(Palette::STANDARD[colour]);
        pcx[16 + 3 * colour] = rgb.r;
        pcx[17 + 3 * colour] = rgb.g;
        pcx[18 + 3 * colour] = rgb.b;
    }
    pcx[65] = 4;   // planes
    put16(pcx, 66, 80);
    put16(pcx, 68, 1);
    pcx.insert(pcx.end(), fone.begin() + 1, fone.end());
    return pcx;
}

// The binary PPM that pcxtoppm makes of the file; empty when it fails.
std::vector<uint8_t> decode_with_netpbm(const std::vector<uint8_t>& pcx)
{
    const std::string pcx_path = temp_path("picture.pcx");
    const std::string ppm_path = temp_path("picture.ppm");
    write_bytes(pcx_path, pcx);
    const std::string command = std::string(PCXTOPPM) + " " + pcx_path + " > " + ppm_path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::vector<uint8_t> ppm = read_bytes(ppm_path);
    const std::string header = "P6\n640 350\n255\n";
    if (ppm.size() != header.size() + WIDTH * LINES * 3 || !std::equal(header.begin(), header.end(), ppm.begin())) {
        return {};
    }
    ppm.erase(ppm.begin(), ppm.begin() + static_cast<long>(header.size()));
    return ppm;
}

void expect_screen_matches_netpbm(const std::vector<uint8_t>& fone)
{
    const std::vector<uint8_t> rgb = decode_with_netpbm(as_pcx(fone));
    ASSERT_FALSE(rgb.empty()) << "pcxtoppm did not decode the picture";
    HeadlessBackend backend;
    boot_machine(backend);
    const std::string path = temp_path("fone.dat");
    write_bytes(path, fone);
    load_background(path.c_str());
    int mismatches = 0;
    for (int y = 0; y < LINES; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb ours = Palette::ega_rgb(Palette::STANDARD[machine().video.planar.pixel(x, y)]);
            const uint8_t* theirs = &rgb[(static_cast<size_t>(y) * WIDTH + x) * 3];
            if ((ours.r != theirs[0] || ours.g != theirs[1] || ours.b != theirs[2]) && mismatches++ < 5) {
                ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// How many run codes of the stream carry on past the end of a plane row.
int runs_across_plane_rows(const std::vector<uint8_t>& fone)
{
    int count = 0;
    size_t decoded = 0;
    for (size_t at = 1; at + 1 < fone.size(); ++at) {
        if (fone[at] < 0xC0) {
            ++decoded;
            continue;
        }
        const size_t run = fone[at] - 0xC0;
        count += run > 0 && decoded / 80 != (decoded + run - 1) / 80;
        decoded += run;
        ++at;
    }
    return count;
}

TEST(BackgroundPcxTest, ShippedBackgroundDecodesAsNetpbmDecodesIt)
{
    const std::vector<uint8_t> fone = read_bytes(std::string(PAIRFALL_DATA_DIR) + "/fone.dat");
    ASSERT_GT(fone.size(), 1u);
    expect_screen_matches_netpbm(fone);
}

// A picture made for the coder's hard cases: long single-colour runs that span whole lines, runs
// that cross plane rows, bytes of 0xC0 and more that must go as runs, and noisy stretches of literals.
TEST(BackgroundPcxTest, GeneratedPictureWithLongAndCrossingRunsDecodesAsNetpbmDecodesIt)
{
    IndexedPicture picture;
    picture.width = WIDTH;
    picture.height = LINES;
    picture.pixels.resize(WIDTH * LINES);
    uint32_t noise = 12345;
    for (int y = 0; y < LINES; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            noise = noise * 1103515245 + 12345;
            uint8_t colour = static_cast<uint8_t>((y / 25) % 16);   // bands of whole lines
            if (y % 50 >= 40 && x >= 200 && x < 440) {
                colour = static_cast<uint8_t>((noise >> 16) & 15);
            } else if (y % 50 >= 30 && x % 8 < 2) {
                colour = 15;   // makes 0xC0 plane bytes
            }
            picture.pixels[static_cast<size_t>(y) * WIDTH + x] = colour;
        }
    }
    const std::vector<uint8_t> fone = background_file(plane_rows(picture));
    EXPECT_GT(runs_across_plane_rows(fone), 100);
    expect_screen_matches_netpbm(fone);
}

}  // namespace
