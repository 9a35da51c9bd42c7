#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "game/rules/pictures.h"

// What a window of pairfall shows, against what the headless machine draws from the same files, and
// the files a match leaves in its play directory. Any 4:3 size of the window will do.
namespace e2e {

namespace fs = std::filesystem;

// How many sampled pixels of the window show what the reference frame shows, of how many compared:
// only pixels whose neighbours are alike, since scaling blends the others, and none that skip says
// belong to something else.
std::pair<int, int> compare_with_reference(const Picture& picture, const std::vector<uint32_t>& reference,
                                           bool (*skip)(int x, int y));
// Waits until the window shows the reference (as skip leaves it); false after ten seconds.
bool window_shows(const VirtualDisplay& display, const std::string& window, const fs::path& play,
                  const std::vector<uint32_t>& reference, bool (*skip)(int x, int y) = nullptr, int min_samples = 1000);
// The text screen the game shows after these keys, as the headless machine draws it from the same
// files: what the window must show after the same keys.
std::vector<uint32_t> headless_text_screen(const fs::path& play, const std::vector<uint16_t>& keys);
// The key definition screen's blinking triangle shows or not, as the time falls.
inline bool blinking_mark(int x, int) { return x >= 49 * 8 && x < 53 * 8; }
// Only the triangle's own column: the rest of the mark column tells the rows done ("WELL") from the
// row that waits.
inline bool blinking_triangle(int x, int) { return x >= 49 * 8 && x < 50 * 8; }
// The furniture of the play screen with one of its pictures on top.
std::vector<uint32_t> reference_furniture_with(PrimRegion region);
// The level has started when its speed is shown and the first pieces stand at the top of the empty
// wells: only then do the players' keys count. Before, the opening animation fills the wells.
bool wait_for_first_pieces(const VirtualDisplay& display, const std::string& window, const fs::path& play);
bool outside_end_picture(int x, int y);
// One empty level at the slowest speed: the left player's first piece, dropped, lands below the goal
// line and clears his well long before the right player's piece has fallen.
void write_one_empty_level(const fs::path& play);
// Once the level has started, the left player drops his first piece ("s", to the window that has
// the focus) and wins the one level; the end picture shows and Return goes on from it.
bool win_by_a_drop_and_pass_the_end_picture(const VirtualDisplay& display, const std::string& window,
                                             const fs::path& play);
// A 21-byte entry of ratings.dat: the name in 13 bytes, the rating and three zero fields, big-endian.
std::string rating_entry(const std::string& name, int rating);
std::string file_contents(const fs::path& path);
bool wait_for_file(const fs::path& path, const std::string& contents, int timeout_ms = 10000);

}  // namespace e2e
