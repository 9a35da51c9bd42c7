#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace {
constexpr int ASPECT_WIDTH = 4;
constexpr int ASPECT_HEIGHT = 3;
}  // namespace

Letterbox fit_letterbox(int window_width, int window_height)
{
    Letterbox box;
    box.width = std::min(window_width, window_height * ASPECT_WIDTH / ASPECT_HEIGHT);
    box.height = box.width * ASPECT_HEIGHT / ASPECT_WIDTH;
    box.x = (window_width - box.width) / 2;
    box.y = (window_height - box.height) / 2;
    return box;
}

int picture_coordinate(int window_coordinate, int offset, int extent, int picture_size)
{
    if (extent <= 0) {
        return 0;
    }
    const long long centre_twice = 2LL * (window_coordinate - offset) + 1;
    const long long picture = centre_twice * picture_size / (2LL * extent);
    // Integer division rounds towards zero; left of the box the centre is negative.
    return static_cast<int>(std::clamp(centre_twice < 0 ? -1LL : picture, 0LL, picture_size - 1LL));
}

int whole_scale(int extent, int picture_size) { return std::max(1, (extent + picture_size - 1) / picture_size); }

WindowSize first_window_size(int room_width, int room_height)
{
    constexpr int SHOWN_WIDTH = 640;
    constexpr int SHOWN_HEIGHT = SHOWN_WIDTH * ASPECT_HEIGHT / ASPECT_WIDTH;
    const int steps = std::max(1, std::min(room_width / ASPECT_WIDTH, room_height / ASPECT_HEIGHT));
    const WindowSize largest = {ASPECT_WIDTH * steps, ASPECT_HEIGHT * steps};
    const int multiple = std::min(room_width / SHOWN_WIDTH, room_height / SHOWN_HEIGHT);
    // The scaler draws any size sharply; a whole multiple is only a little sharper still, worth a
    // tenth of the size and no more.
    if (multiple >= 1 && SHOWN_WIDTH * multiple * 10 >= largest.width * 9) {
        return {SHOWN_WIDTH * multiple, SHOWN_HEIGHT * multiple};
    }
    return largest;
}
