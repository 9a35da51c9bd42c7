// A file given to the page, as the page's check reads it (game/upload_check.h): the first byte
// chooses the kind, the rest is the file. Every verdict is either a line that refuses the file or
// what a taken one holds, and what is taken is what the game's readers take.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "common/level_record.h"
#include "game/comforts/rating_secret.h"
#include "game/upload_check.h"

namespace {

constexpr std::array<std::string_view, 5> KINDS = {"ratings.dat", "level.dat", "replay.pfr", "keys.dat", "secret.dat"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view kind = KINDS[data[0] % KINDS.size()];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const UploadVerdict verdict = check_upload(kind, bytes);
    if (verdict.fault.empty() == verdict.contents.empty()) {
        std::abort();
    }
    const bool taken = verdict.fault.empty();
    if (kind == "ratings.dat" && taken && bytes.size() % 21 != 0) {
        std::abort();
    }
    if (kind == "level.dat" && taken && (bytes.empty() || bytes.size() % LEVEL_RECORD_SIZE != 0)) {
        std::abort();
    }
    // A secret taken is the 64 digits and at most a line end, which the game reads back as one.
    if (kind == "secret.dat" && taken &&
        (bytes.size() < 64 || bytes.size() > 66 ||
         !secret_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))) {
        std::abort();
    }
    if (kind == "keys.dat" && taken) {
        std::abort();
    }
    return 0;
}
