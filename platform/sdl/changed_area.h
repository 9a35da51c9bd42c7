#pragma once
#include <array>
#include <cstdint>

#include "platform/video/planar_screen.h"

// Where two 640 x 350 pictures differ: the band of lines from the first to the last changed one,
// and across it up to MAX_SPANS runs of changed columns, so that a piece falling in each well sends
// two small rectangles to the window and not the whole width between them.
struct ChangedArea {
    static constexpr int CHUNK = 16;   // columns compared at a time
    static constexpr int MAX_SPANS = 4;
    struct Span {
        int first_column;
        int last_column;
    };
    int first_line = 0;
    int last_line = -1;   // none changed when last_line < first_line
    int span_count = 0;
    std::array<Span, MAX_SPANS> spans{};

    bool empty() const { return last_line < first_line; }
    static ChangedArea whole();
};

// Pictures of 0x00RRGGBB words, compared in the lines first_line..last_line (all of them unless
// given).
ChangedArea changed_area(const uint32_t* before, const uint32_t* after, int first_line = 0, int last_line = 349);
// The graphics screen's four planes against a copy of them: an eighth of the bytes a picture of
// indices has, and no chunky picture made to compare.
using PlaneCopy = std::array<std::array<uint8_t, PlanarScreen::PLANE_BYTES>, 4>;
ChangedArea changed_area(const PlaneCopy& before, const PlanarScreen& after);
