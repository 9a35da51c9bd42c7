#pragma once

// Where the 640 x 350 picture stands in a window: as large as fits at the monitor's 4:3 shape (EGA
// pixels are 1.37 times as tall as wide), centred, with black bars beside or above and below.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Letterbox fit_letterbox(int window_width, int window_height);

// The picture pixel under a window pixel, taken at the window pixel's centre and clamped to the
// picture, along one axis: (2 (w - offset) + 1) picture_size / (2 extent), rounded down.
int picture_coordinate(int window_coordinate, int offset, int extent, int picture_size);

// The whole multiple of the picture size at least as large as the letterbox along one axis: the
// picture is scaled up to it without smoothing, then filtered down to the letterbox.
int whole_scale(int extent, int picture_size);

// The window's first size in a room of the desktop: the largest 4:3 size that fits, or the largest
// whole multiple of 640 x 480 that fits where that is within a tenth of it.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize first_window_size(int room_width, int room_height);
