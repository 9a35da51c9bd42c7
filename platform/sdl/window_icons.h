#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The icon each program's window shows, painted by tools/iconpaint from the well's cells as the
// desktop icons are, so that the window and the desktop entry show the same picture.
struct WindowIcon {
    std::string_view program;   // "pairfall", "leveledit": the window's title and class
    int size = 0;               // pixels across and down
    const uint8_t* rgba = nullptr;   // size x size pixels, R, G, B, A bytes, line by line
};
inline constexpr int WINDOW_ICON_SIZE = 64;
extern const std::array<WindowIcon, 2> WINDOW_ICONS;
