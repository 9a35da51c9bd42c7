#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/video/frame.h"
#include "platform/sdl/letterbox.h"

namespace {

constexpr uint32_t WHOLE = 256;

// Channel by channel, red with blue in one word and green in another: no channel overflows
// into the next, since the weights add up to 256.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight)
{
    const uint32_t rest = WHOLE - weight;
    const uint32_t red_blue = (((a & 0xFF00FF) * rest + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    const uint32_t green = (((a & 0x00FF00) * rest + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return red_blue | green;
}

// The same for whole rows, byte by byte in 16-bit arithmetic, which the compiler turns into
// vector instructions of any x86-64 (a product is at most 255 x 256).
void blend_bytes(const uint8_t* a, const uint8_t* b, uint32_t weight, uint8_t* out, size_t count)
{
    const auto w = static_cast<uint16_t>(weight);
    const auto rest = static_cast<uint16_t>(WHOLE - weight);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * rest + b[i] * w) >> 8);
    }
}

// The outputs [first, end) whose taps take a picture pixel in first..last. Both pixels of the taps
// grow with the output, so the ends are found by halving.
PictureScaler::Rows reached(const std::vector<PictureScaler::Tap>& taps, int first, int last)
{
    const auto from = std::partition_point(taps.begin(), taps.end(),
                                           [&](const PictureScaler::Tap& t) { return t.second < first; });
    const auto end = std::partition_point(from, taps.end(), [&](const PictureScaler::Tap& t) { return t.first <= last; });
    return {static_cast<int>(from - taps.begin()), static_cast<int>(end - taps.begin())};
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::taps(int output_size, int picture_size)
{
    const int scale = whole_scale(output_size, picture_size);
    const long long scaled = 1LL * picture_size * scale;
    std::vector<Tap> out(static_cast<size_t>(std::max(output_size, 0)));
    for (int i = 0; i < output_size; ++i) {
        // The centre of output pixel i in the scaled picture, less half a pixel: the filter
        // blends the scaled pixel there with the next, by the fraction beyond it.
        const long long position = (2LL * i + 1) * scaled - output_size;
        const long long denominator = 2LL * output_size;
        const long long first = position / denominator;
        const long long second = std::min(first + 1, scaled - 1);
        auto weight = static_cast<uint32_t>(((position % denominator) * WHOLE + output_size) / denominator);
        Tap tap{static_cast<int>(first / scale), static_cast<int>(second / scale), weight};
        if (tap.weight == WHOLE) {
            tap = {tap.second, tap.second, 0};
        }
        if (tap.first == tap.second) {
            tap.weight = 0;
        }
        out[static_cast<size_t>(i)] = tap;
    }
    return out;
}

void PictureScaler::fit(int width, int height)
{
    if (width == this->width() && height == this->height()) {
        return;
    }
    columns_ = taps(width, FRAME_WIDTH);
    column_weights_.resize(columns_.size());
    std::transform(columns_.begin(), columns_.end(), column_weights_.begin(), [](const Tap& t) { return t.weight; });
    // At a whole multiple of the width the filter only repeats pixels.
    columns_exact_ = std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
    left_.resize(columns_.size());
    right_.resize(columns_.size());
    rows_ = taps(height, FRAME_HEIGHT);
    lines_.assign(static_cast<size_t>(std::max(width, 0)) * FRAME_HEIGHT, 0);
}

PictureScaler::Rows PictureScaler::rows_reached(int first_line, int last_line) const
{
    return reached(rows_, first_line, last_line);
}

PictureScaler::Rows PictureScaler::columns_reached(int first_column, int last_column) const
{
    return reached(columns_, first_column, last_column);
}

void PictureScaler::scale(const uint32_t* picture, int first_line, int last_line, int first_column, int last_column,
                          uint32_t* out, int pitch)
{
    const auto w = static_cast<size_t>(width());
    const Rows columns = columns_reached(first_column, last_column);
    const auto x0 = static_cast<size_t>(columns.first);
    const auto x1 = static_cast<size_t>(columns.end);
    for (int line = std::max(first_line, 0); line <= std::min(last_line, FRAME_HEIGHT - 1); ++line) {
        const uint32_t* in = picture + static_cast<size_t>(line) * FRAME_WIDTH;
        uint32_t* across = &lines_[static_cast<size_t>(line) * w];
        if (columns_exact_) {
            for (size_t x = x0; x < x1; ++x) {
                across[x] = in[columns_[x].first];
            }
            continue;
        }
        for (size_t x = x0; x < x1; ++x) {
            left_[x] = in[columns_[x].first];
            right_[x] = in[columns_[x].second];
        }
        for (size_t x = x0; x < x1; ++x) {
            across[x] = blend(left_[x], right_[x], column_weights_[x]);
        }
    }
    const Rows rows = rows_reached(first_line, last_line);
    for (int y = rows.first; y < rows.end; ++y) {
        const Tap& tap = rows_[static_cast<size_t>(y)];
        const uint32_t* upper = &lines_[static_cast<size_t>(tap.first) * w + x0];
        const uint32_t* lower = &lines_[static_cast<size_t>(tap.second) * w + x0];
        uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x0);
        if (tap.weight == 0) {
            std::memcpy(row, upper, (x1 - x0) * sizeof(uint32_t));
        } else {
            blend_bytes(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower), tap.weight,
                        reinterpret_cast<uint8_t*>(row), (x1 - x0) * sizeof(uint32_t));
        }
    }
}
