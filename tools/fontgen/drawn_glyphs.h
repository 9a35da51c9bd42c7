#pragma once
#include <cstdint>

// Glyphs of our own for characters a console font lacks or only lets another glyph stand in for
// (the Uni2 fonts show ═ with the single line of ─ and ▲ with the arrow ↑): the box drawing and
// block characters of code page 866 in any height, with their lines where the VGA fonts put them,
// and the four triangles in 14 rows. Writes height rows and returns true when we have a drawing.
bool draw_glyph(char32_t character, int height, uint8_t* rows);
