/*
 * Checks a game window against frames that the same game code draws in-process. Reference frames
 * come from booting the shared machine on a fresh headless backend, drawing on it and rendering it
 * into a 32-bit buffer. The window is captured to capture.png in the play directory, over and
 * over, until a sample of its pixels equals the reference or the attempts run out. Other helpers
 * write the level a match starts from, build rating entries, and poll files for the exact bytes a
 * match should leave.
 */
#include "play_screens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/rules/game_state.h"
#include "game/rules/background.h"
#include "platform/headless/headless_backend.h"
#include "platform/video/frame.h"

namespace e2e {

namespace {

// Cross-multiplied so that no rounding lets a near miss through: 1280 x 960 gives 3840 on both
// sides, 1000 x 600 gives 3000 against 2400.
bool four_by_three(const Picture& picture) { return picture.width > 0 && picture.width * 3 == picture.height * 4; }

// Scaling blends a pixel with its neighbours only where they differ.
bool uniform_around(const std::vector<uint32_t>& frame, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame[(y + dy) * FRAME_WIDTH + x + dx] != frame[y * FRAME_WIDTH + x]) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::pair<int, int> compare_with_reference(const Picture& picture, const std::vector<uint32_t>& reference,
                                           bool (*skip)(int x, int y))
{
    int compared = 0;
    int equal = 0;
    // The margin of 4 keeps the neighbour test inside the frame; the step of 3 samples about a
    // ninth of the pixels.
    for (int y = 4; y < FRAME_HEIGHT - 4; y += 3) {
        for (int x = 4; x < FRAME_WIDTH - 4; x += 3) {
            if ((skip != nullptr && skip(x, y)) || !uniform_around(reference, x, y)) {
                continue;
            }
            // Through the centre of the picture pixel into the scaled window.
            const int window_x = (2 * x + 1) * picture.width / (2 * FRAME_WIDTH);
            // In a window twice the frame's height, y = 4 gives 9 * 2 / 2 = 9, one of the two
            // rows, 8 and 9, that show it.
            const int window_y = (2 * y + 1) * picture.height / (2 * FRAME_HEIGHT);
            ++compared;
            equal += e2e::pixel(picture, window_x, window_y) == (reference[y * FRAME_WIDTH + x] & 0xFFFFFF);
        }
    }
    return {compared, equal};
}

bool window_shows(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play,
                  const std::vector<uint32_t>& reference, bool (*skip)(int x, int y), int min_samples)
{
    // Keeps the counts of the latest 4:3 capture for the failure message; 0 of 0 can mean that
    // none was ever taken.
    std::pair<int, int> last{0, 0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        Picture picture;
        if (e2e::capture_window(display, window, (play / "capture.png").string(), picture) &&
            four_by_three(picture)) {
            last = compare_with_reference(picture, reference, skip);
            // One differing sample is enough to go on waiting. The minimum stops a frame with
            // hardly any uniform pixels from passing, as 0 of 0 would.
            if (last.first > min_samples && last.first == last.second) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << last.second << " of " << last.first << " sampled pixels as expected";
    return false;
}

std::vector<uint32_t> reference_furniture_with(PrimRegion region)
{
    HeadlessBackend backend;
    boot_machine(backend);
    load_background((fs::path(PAIRFALL_DATA_DIR) / "fone.dat").c_str());
    std::FILE* prim = std::fopen((fs::path(PAIRFALL_DATA_DIR) / "prim.pic").c_str(), "rb");
    std::vector<uint8_t> buffer(PICTURE_BUFFER_SIZE);
    // The requested region is drawn last, so it lies over the centre picture wherever they
    // overlap.
    for (PrimRegion r : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL, region}) {
        blit_picture(prim, buffer.data(), prim_region(r));
    }
    std::fclose(prim);
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine(), backend.elapsed_ns(), frame.data());
    return frame;
}

bool wait_for_first_pieces(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& play)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        Picture picture;
        if (e2e::capture_window(display, window, (play / "capture.png").string(), picture) && four_by_three(picture)) {
            // Turns frame coordinates into window pixels, rounding down; at double width, x 20 and
            // width 152 become 40 and 304.
            const auto window_region = [&picture](int x, int y, int width, int height) {
                return Region{x * picture.width / FRAME_WIDTH, y * picture.height / FRAME_HEIGHT,
                              width * picture.width / FRAME_WIDTH, height * picture.height / FRAME_HEIGHT};
            };
            const Region top = window_region(20, 2, 152, 38);
            // Inside the first column and where the opening draws its line down the middle, clear of
            // the sight's dots and the goal line.
            const Region below = window_region(20, 60, 8, 220);
            const Region middle = window_region(94, 60, 1, 220);
            const Region speed = window_region(272, 174, 8, 14);
            // Empty means every pixel is black, while the top and the speed need just one pixel
            // that is not.
            const bool empty_below = e2e::count_colour(picture, below, 0) == below.width * below.height &&
                                     e2e::count_colour(picture, middle, 0) == middle.width * middle.height;
            const bool piece_on_top = e2e::count_colour(picture, top, 0) < top.width * top.height;
            const bool speed_shown = e2e::count_colour(picture, speed, 0) < speed.width * speed.height;
            if (empty_below && piece_on_top && speed_shown) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Unlike window_shows, this records no test failure, so the caller must check the result.
    return false;
}

// Passed as skip, so only x 256 to 391 and y 92 to 167 are compared.
bool outside_end_picture(int x, int y) { return x < 256 || x >= 256 + 136 || y < 92 || y >= 92 + 76; }

void write_one_empty_level(const fs::path& play)
{
    std::vector<uint8_t> record(241, 0);
    record[240] = 9;
    std::FILE* file = std::fopen((play / "level.dat").c_str(), "wb");
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
}

bool win_by_a_drop_and_pass_the_end_picture(const e2e::VirtualDisplay& display, const std::string& window,
                                             const fs::path& play)
{
    // Each step runs only if the one before succeeded, so Return is not sent before the end
    // picture is seen. The box holds at most 46 * 25 = 1150 samples, fewer once those near edges
    // drop out, hence 300 instead of the default minimum.
    return wait_for_first_pieces(display, window, play) && e2e::press_keys(display, {"s"}) &&
           window_shows(display, window, play, reference_furniture_with(PrimRegion::END_PICTURE), outside_end_picture,
                        300) &&
           e2e::press_keys(display, {"Return"});
}

std::string rating_entry(const std::string& name, int rating)
{
    std::string bytes = name;
    // Pads a short name with zeros and cuts a longer one; a name of exactly 13 bytes has no
    // terminator.
    bytes.resize(13, '\0');
    // High byte first: 300 is stored as 01 2C.
    bytes += static_cast<char>((rating >> 8) & 0xFF);
    bytes += static_cast<char>(rating & 0xFF);
    bytes += std::string(6, '\0');
    return bytes;
}

std::string file_contents(const fs::path& path)
{
    // A file that cannot be opened reads as empty, so wait_for_file can poll before the file
    // exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wait_for_file(const fs::path& path, const std::string& contents, int timeout_ms)
{
    // Counts only the sleeps, not the reading time: a timeout of 250 checks three times, at 0, 100
    // and 200.
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (file_contents(path) == contents) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<uint32_t> headless_text_screen(const fs::path& play, const std::vector<uint16_t>& keys)
{
    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before returning.
    fs::current_path(play);
    HeadlessBackend backend;
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    // Keys go three ticks apart: two keys fall on ticks 2 and 5, the frame is taken at 8 and the
    // window closes at 9.
    uint32_t tick = 2;
    for (uint16_t key : keys) {
        backend.key_tap(tick, key);
        tick += 3;
    }
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    backend.observe([&](HeadlessBackend& b) {
        if (b.ticks() == tick) {
            render_frame(machine(), 0, frame.data());
        }
    });
    // Closing one tick after the frame is taken gets control back out of the menu: the ProgramEnd
    // caught below is the expected way out.
    backend.close_window(tick + 1);
    try {
        if (start_up(*gs)) {
            main_menu(*gs, ms);
        }
    } catch (const ProgramEnd&) {
    }
    std::fclose(gs->level_file);
    std::fclose(gs->prim_file);
    fs::current_path(previous);
    return frame;
}

}  // namespace e2e
