#pragma once
#include <cstdint>
#include <vector>

// The PCX byte code over one continuous stream of plane rows: runs of up to 63 equal bytes become a
// count byte 0xC0 + n and the byte; other bytes below 0xC0 stand for themselves. Runs go on across
// plane rows and lines, which the game's decoder allows. The stream never ends with a lone literal,
// because the decoder stops before such a byte; the last byte is then coded as a run of one.
std::vector<uint8_t> run_length_code(const std::vector<uint8_t>& stream);

// The whole fone.dat: one leading byte that the game never reads, then the code.
std::vector<uint8_t> background_file(const std::vector<uint8_t>& plane_rows);
