/*
 * Draws text in byte-wide cells, one screen byte a glyph row, with an optional blanking pass over
 * all planes before the pass in colour.
 */
#include "common/glyph_text.h"

#include "common/screen.h"

void draw_text(const uint8_t* glyphs, const char* text, int32_t offset, uint8_t colour, uint8_t clear)
{
    if (clear) {
        select_planes(ALL_PLANES);
        for (int i = 0; text[i] != 0; ++i) {
            for (int row = 0; row < GLYPH_HEIGHT; ++row) {
                put_screen_byte(offset + i + BYTES_PER_LINE * row, 0);
            }
        }
    }
    select_planes(colour);
    for (int i = 0; text[i] != 0; ++i) {
        // Where char is signed, codes from 128 up would index before the table.
        const uint8_t code = static_cast<uint8_t>(text[i]);
        for (int row = 0; row < GLYPH_HEIGHT; ++row) {
            put_screen_byte(offset + i + BYTES_PER_LINE * row, glyphs[code * GLYPH_HEIGHT + row]);
        }
    }
}
