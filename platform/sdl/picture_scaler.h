#pragma once
#include <cstdint>
#include <vector>

#include "platform/video/frame.h"

// The 640 x 350 picture filtered into a letterbox on the processor, for windows without a graphics
// card behind them. The result is what the card makes of it: the picture scaled up by whole numbers
// without smoothing (whole_scale), then filtered linearly down to the letterbox, sampled at pixel
// centres. Both steps together give every output pixel from at most two picture pixels along each
// axis with fixed weights, so they are worked out once for a size; the picture's lines are filtered
// across once each and kept, so that a frame where a few lines changed costs only those lines and
// the rows of the letterbox they reach.
class PictureScaler {
public:
    // The output rows [first, end) that some picture lines reach.
    struct Rows {
        int first = 0;
        int end = 0;
    };

    void fit(int width, int height);
    int width() const { return static_cast<int>(columns_.size()); }
    int height() const { return static_cast<int>(rows_.size()); }

    Rows rows_reached(int first_line, int last_line) const;
    // The output columns [first, end) that some picture columns reach.
    Rows columns_reached(int first_column, int last_column) const;
    // Filters the changed picture lines first_line..last_line of a 0x00RRGGBB picture and writes
    // the output rows they reach; out is the letterbox's top left pixel, pitch its row length in
    // pixels.
    void scale(const uint32_t* picture, int first_line, int last_line, uint32_t* out, int pitch)
    {
        scale(picture, first_line, last_line, 0, FRAME_WIDTH - 1, out, pitch);
    }
    // The same for a rectangle of the picture: only the output pixels its columns reach are written.
    void scale(const uint32_t* picture, int first_line, int last_line, int first_column, int last_column, uint32_t* out,
               int pitch);

    // Where an output pixel takes its colour from along one axis: two picture pixels and the
    // weight of the second in 256ths.
    struct Tap {
        int first;
        int second;
        uint32_t weight;
    };
    static std::vector<Tap> taps(int output_size, int picture_size);

private:
    std::vector<Tap> columns_;
    // The columns' weights and the two picture pixels of each, one line at a time, in rows of
    // their own so that the blend runs in vector instructions.
    std::vector<uint32_t> column_weights_;
    bool columns_exact_ = false;
    std::vector<uint32_t> left_;
    std::vector<uint32_t> right_;
    std::vector<Tap> rows_;
    std::vector<uint32_t> lines_;   // each picture line filtered across to the output width
};
