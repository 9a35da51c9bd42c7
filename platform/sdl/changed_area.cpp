/*
 * Reduces the difference between two pictures to one band of lines and a few column spans. Both
 * comparisons walk the lines downwards, widen the band at each line that differs, and mark in one
 * array which chunks changed on any line. Only after the last line are the marks turned into
 * spans, so a span holds for the whole band and not for a single line. Equal pictures leave the
 * area empty, with no spans.
 */
#include "platform/sdl/changed_area.h"

#include <cstring>

#include "platform/video/frame.h"

namespace {

constexpr int CHUNKS = FRAME_WIDTH / ChangedArea::CHUNK;
// With a remainder, the columns right of the last whole chunk would never be compared.
static_assert(FRAME_WIDTH % ChangedArea::CHUNK == 0);
// The default last_line of 349 in the header depends on this height.
static_assert(FRAME_HEIGHT == 350);
// Unchanged chunks between two changed ones that are sent along rather than split at.
constexpr int GAP_KEPT = 2;

// The spans over the changed chunks, run together across gaps of up to GAP_KEPT chunks.
void add_spans(ChangedArea& area, const std::array<bool, CHUNKS>& changed)
{
    int chunk = 0;
    while (chunk < CHUNKS) {
        if (!changed[chunk]) {
            ++chunk;
            continue;
        }
        int last = chunk;
        for (int next = chunk + 1; next < CHUNKS && next <= last + GAP_KEPT + 1; ++next) {
            if (changed[next]) {
                // Moving last also moves the loop's limit. Changed chunks 3, 6 and 10: 6 joins 3
                // across two unchanged ones, 10 lies beyond 9 and starts anew, giving columns
                // 48..111 and 160..175.
                last = next;
            }
        }
        // Past the last span there may be: that one reaches to the last changed chunk.
        if (area.span_count == ChangedArea::MAX_SPANS - 1) {
            // Taking in all that remains leaves no changed chunk for a fifth span, which would be
            // written past the end of spans.
            for (int next = last + 1; next < CHUNKS; ++next) {
                if (changed[next]) {
                    last = next;
                }
            }
        }
        area.spans[area.span_count++] = {chunk * ChangedArea::CHUNK, (last + 1) * ChangedArea::CHUNK - 1};
        chunk = last + 1;
    }
}

// Lines must come in ascending order. The empty test works only before last_line is set.
void take_line(ChangedArea& area, int line)
{
    if (area.empty()) {
        area.first_line = line;
    }
    area.last_line = line;
}

}  // namespace

ChangedArea changed_area(const uint32_t* before, const uint32_t* after, int first_line, int last_line)
{
    ChangedArea area;
    std::array<bool, CHUNKS> changed{};
    for (int line = first_line; line <= last_line; ++line) {
        const size_t at = static_cast<size_t>(line) * FRAME_WIDTH;
        if (std::memcmp(before + at, after + at, FRAME_WIDTH * sizeof(uint32_t)) == 0) {
            continue;
        }
        take_line(area, line);
        for (int chunk = 0; chunk < CHUNKS; ++chunk) {
            const size_t from = at + static_cast<size_t>(chunk) * ChangedArea::CHUNK;
            // A chunk already marked is not compared again.
            changed[chunk] = changed[chunk] || std::memcmp(before + from, after + from, ChangedArea::CHUNK * sizeof(uint32_t)) != 0;
        }
    }
    add_spans(area, changed);
    return area;
}

ChangedArea ChangedArea::whole()
{
    ChangedArea area;
    area.first_line = 0;
    area.last_line = FRAME_HEIGHT - 1;
    area.span_count = 1;
    area.spans[0] = {0, FRAME_WIDTH - 1};
    return area;
}

ChangedArea changed_area(const PlaneCopy& before, const PlanarScreen& after)
{
    constexpr int CHUNK_BYTES = ChangedArea::CHUNK / 8;
    constexpr int WORDS = PlanarScreen::BYTES_PER_LINE / 8;
    static_assert(ChangedArea::CHUNK % 8 == 0 && PlanarScreen::BYTES_PER_LINE % 8 == 0);
    ChangedArea area;
    std::array<bool, CHUNKS> changed{};
    for (int line = 0; line < PlanarScreen::LINES; ++line) {
        const size_t at = static_cast<size_t>(line) * PlanarScreen::BYTES_PER_LINE;
        // The four planes' words of the line XORed and ORed together: 0 where nothing changed.
        std::array<uint64_t, WORDS> differ{};
        for (int plane = 0; plane < 4; ++plane) {
            for (int word = 0; word < WORDS; ++word) {
                uint64_t was = 0;
                uint64_t is = 0;
                std::memcpy(&was, &before[size_t(plane)][at + size_t(word) * 8], 8);
                std::memcpy(&is, after.plane(plane) + at + size_t(word) * 8, 8);
                // A pixel's colour is spread over the planes, so a change in any one of them
                // counts.
                differ[size_t(word)] |= was ^ is;
            }
        }
        uint64_t any = 0;
        for (const uint64_t word : differ) {
            any |= word;
        }
        if (any == 0) {
            continue;
        }
        take_line(area, line);
        // Words filled by memcpy and read back as bytes keep the screen's order on any byte order:
        // chunk 3 is bytes 6 and 7.
        const auto* bytes = reinterpret_cast<const uint8_t*>(differ.data());
        for (int chunk = 0; chunk < CHUNKS; ++chunk) {
            for (int byte = chunk * CHUNK_BYTES; byte < (chunk + 1) * CHUNK_BYTES; ++byte) {
                changed[size_t(chunk)] = changed[size_t(chunk)] || bytes[byte] != 0;
            }
        }
    }
    add_spans(area, changed);
    return area;
}
