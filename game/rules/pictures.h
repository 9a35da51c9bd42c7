#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "common/screen.h"

// prim.pic holds five plane-interleaved pictures back to back: line by line from the top, byte column
// by byte column, and for each byte column the bytes of planes 0, 1, 2, 3.
inline constexpr int PICTURE_BUFFER_SIZE = 5500;
inline constexpr int32_t NO_SCREEN_OFFSET = -1;
inline constexpr int DIGIT_PICTURE_BYTES = 128;

constexpr int32_t screen_offset(int x, int y) { return y * BYTES_PER_LINE + x / 8; }

struct PictureRegion {
    int32_t file_offset;
    int32_t byte_count;
    int columns;   // byte columns, 8 pixels each
    int lines;
    int32_t screen_offset;
    int32_t second_screen_offset;   // NO_SCREEN_OFFSET for a picture drawn once
};

enum class PrimRegion : uint8_t { DIGIT_PICTURES = 0, CENTRE_PICTURE = 1, LEVEL_PANEL = 2, SCORE_PANEL = 3, END_PICTURE = 4 };

inline constexpr std::array<PictureRegion, 5> PRIM_REGIONS = {{
    {0, 1280, 2, 16 * 10, NO_SCREEN_OFFSET, NO_SCREEN_OFFSET},   // ten 16 x 16 digits, 0 first
    {1280, 3304, 14, 59, screen_offset(264, 94), NO_SCREEN_OFFSET},
    {4584, 2356, 19, 31, screen_offset(240, 5), NO_SCREEN_OFFSET},
    {6940, 2296, 14, 41, screen_offset(192, 205), screen_offset(336, 205)},
    {9236, 5168, 17, 76, screen_offset(256, 92), NO_SCREEN_OFFSET},
}};
inline constexpr int32_t PRIM_FILE_SIZE = 14404;

constexpr const PictureRegion& prim_region(PrimRegion region) { return PRIM_REGIONS[static_cast<size_t>(region)]; }

// Reads the region from the open prim.pic into picture_buffer and copies it, opaque, to its place
// (both places for the score panel). A short read leaves the rest of the buffer as it was and the
// picture is drawn from it all the same; false only when the file cannot be positioned.
bool blit_picture(std::FILE* prim_file, uint8_t* picture_buffer, const PictureRegion& region);
// Copies a plane-interleaved picture, opaque, to its place, or to two places in the same pass.
void draw_interleaved_picture(const uint8_t* picture, int columns, int lines, int32_t screen_offset,
                              int32_t second_screen_offset = NO_SCREEN_OFFSET);
// The digits stay in picture_buffer for the counters; nothing is drawn. False on a failed seek.
bool load_digit_pictures(std::FILE* prim_file, uint8_t* picture_buffer);
