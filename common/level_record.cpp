/*
 * Judges a whole level set in memory and returns the first fault as a phrase, testing the length
 * before the cells so that the loop can cut full records without running past the end.
 */
#include "common/level_record.h"

namespace {

constexpr uint8_t LAST_COLOUR = 15;

bool is_square(uint8_t cell) { return cell <= LAST_COLOUR || (cell >= BONUS_CUT_ROW && cell <= BONUS_INDEFINITE); }

}  // namespace

std::string level_file_fault(std::span<const uint8_t> bytes)
{
    if (bytes.empty()) {
        return "no level at all";
    }
    if (bytes.size() % LEVEL_RECORD_SIZE != 0) {
        return std::to_string(bytes.size()) + " bytes, not a whole number of " + std::to_string(LEVEL_RECORD_SIZE) +
               "-byte levels";
    }
    const size_t levels = bytes.size() / LEVEL_RECORD_SIZE;
    if (levels > size_t{MAX_LEVELS}) {
        return std::to_string(levels) + " levels, more than the " + std::to_string(MAX_LEVELS) + " a set holds";
    }
    for (size_t level = 0; level < levels; ++level) {
        // The record's last byte, the fall ticks, is left out and not judged: for level index 1
        // the span covers bytes 241 to 480 and skips 481.
        const std::span<const uint8_t> cells = bytes.subspan(level * LEVEL_RECORD_SIZE, LEVEL_CELL_BYTES);
        for (const uint8_t cell : cells) {
            if (!is_square(cell)) {
                return "level " + std::to_string(level + 1) + " holds the value " + std::to_string(cell) + ", which is no square";
            }
        }
    }
    return {};
}
