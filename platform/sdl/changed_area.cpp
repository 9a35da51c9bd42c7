#include "platform/sdl/changed_area.h"

#include <cstring>

#include "platform/frame.h"

namespace {

constexpr int CHUNKS = FRAME_WIDTH / ChangedArea::CHUNK;
static_assert(FRAME_WIDTH % ChangedArea::CHUNK == 0);
static_assert(FRAME_HEIGHT == 350);
// Unchanged chunks between two changed ones that are sent along rather than split at.
constexpr int GAP_KEPT = 2;

template <typename Pixel>
ChangedArea changed_area_of(const Pixel* before, const Pixel* after, int first_line, int last_line)
{
    ChangedArea area;
    std::array<bool, CHUNKS> changed{};
    for (int line = first_line; line <= last_line; ++line) {
        const size_t at = static_cast<size_t>(line) * FRAME_WIDTH;
        if (std::memcmp(before + at, after + at, FRAME_WIDTH * sizeof(Pixel)) == 0) {
            continue;
        }
        if (area.empty()) {
            area.first_line = line;
        }
        area.last_line = line;
        for (int chunk = 0; chunk < CHUNKS; ++chunk) {
            const size_t from = at + static_cast<size_t>(chunk) * ChangedArea::CHUNK;
            changed[chunk] = changed[chunk] || std::memcmp(before + from, after + from, ChangedArea::CHUNK * sizeof(Pixel)) != 0;
        }
    }
    int chunk = 0;
    while (chunk < CHUNKS) {
        if (!changed[chunk]) {
            ++chunk;
            continue;
        }
        int last = chunk;
        for (int next = chunk + 1; next < CHUNKS && next <= last + GAP_KEPT + 1; ++next) {
            if (changed[next]) {
                last = next;
            }
        }
        // Past the last span there may be: that one reaches to the last changed chunk.
        if (area.span_count == ChangedArea::MAX_SPANS - 1) {
            for (int next = last + 1; next < CHUNKS; ++next) {
                if (changed[next]) {
                    last = next;
                }
            }
        }
        area.spans[area.span_count++] = {chunk * ChangedArea::CHUNK, (last + 1) * ChangedArea::CHUNK - 1};
        chunk = last + 1;
    }
    return area;
}

}  // namespace

ChangedArea ChangedArea::whole()
{
    ChangedArea area;
    area.first_line = 0;
    area.last_line = FRAME_HEIGHT - 1;
    area.span_count = 1;
    area.spans[0] = {0, FRAME_WIDTH - 1};
    return area;
}

ChangedArea changed_area(const uint8_t* before, const uint8_t* after)
{
    return changed_area_of(before, after, 0, FRAME_HEIGHT - 1);
}
ChangedArea changed_area(const uint32_t* before, const uint32_t* after, int first_line, int last_line)
{
    return changed_area_of(before, after, first_line, last_line);
}
