/*
 * Picture data goes from the prim file through a caller's buffer to the four screen planes.
 * blit_picture reads a region and draws it at one or two places, while load_digit_pictures only
 * reads and leaves the digits for later drawing. Each read overwrites the buffer from its start,
 * so a blit into the same buffer destroys loaded digits.
 */
#include "game/rules/pictures.h"

#include "common/screen.h"

namespace {

constexpr bool regions_fit()
{
    int32_t next_offset = 0;
    for (const PictureRegion& region : PRIM_REGIONS) {
        if (region.file_offset != next_offset || region.byte_count != 4 * region.columns * region.lines ||
            region.byte_count > PICTURE_BUFFER_SIZE) {
            return false;
        }
        next_offset += region.byte_count;
    }
    return next_offset == PRIM_FILE_SIZE;
}
static_assert(regions_fit(), "prim.pic regions must lie back to back and fit the picture buffer");

bool read_region(std::FILE* prim_file, uint8_t* picture_buffer, const PictureRegion& region)
{
    if (std::fseek(prim_file, region.file_offset, SEEK_SET) != 0) {
        return false;
    }
    // The count is not checked: what a short file lacks keeps the buffer's earlier contents.
    static_cast<void>(std::fread(picture_buffer, 1, static_cast<size_t>(region.byte_count), prim_file));
    return true;
}

}  // namespace

void draw_interleaved_picture(const uint8_t* picture, int columns, int lines, int32_t screen_offset,
                              int32_t second_screen_offset)
{
    const int line_bytes = 4 * columns;
    for (int y = 0; y < lines; ++y) {
        for (int c = 0; c < columns; ++c) {
            for (int k = 0; k < 4; ++k) {
                select_planes(PLANE_MASKS[k]);
                const uint8_t value = picture[y * line_bytes + c * 4 + k];
                put_screen_byte(screen_offset + BYTES_PER_LINE * y + c, value);
                if (second_screen_offset != NO_SCREEN_OFFSET) {
                    put_screen_byte(second_screen_offset + BYTES_PER_LINE * y + c, value);
                }
            }
        }
    }
}

bool blit_picture(std::FILE* prim_file, uint8_t* picture_buffer, const PictureRegion& region)
{
    // Only a failed seek stops here, with the screen untouched; after a short read the drawing
    // goes ahead.
    if (!read_region(prim_file, picture_buffer, region)) {
        return false;
    }
    draw_interleaved_picture(picture_buffer, region.columns, region.lines, region.screen_offset,
                             region.second_screen_offset);
    return true;
}

bool load_digit_pictures(std::FILE* prim_file, uint8_t* picture_buffer)
{
    return read_region(prim_file, picture_buffer, prim_region(PrimRegion::DIGIT_PICTURES));
}
