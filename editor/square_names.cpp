/*
 * Turns a square's value into a label of fixed width: square_name picks the text and square_label
 * lays it over blanks.
 */
#include "editor/square_names.h"

#include <algorithm>
#include <string_view>

#include "common/level_record.h"

namespace {

constexpr std::array<std::string_view, BONUS_INDEFINITE - BONUS_CUT_ROW + 1> BONUS_NAMES = {
    "cut row", "accelerator", "3 bombs", "horns for neighbour", "lottery", "to start", "barter", "Xerox", "indefinite",
};

constexpr std::string_view square_name(int value)
{
    if (value == 0) {
        return "emptines";
    }
    if (value >= 1 && value <= 15) {
        return "brick";
    }
    if (value >= BONUS_CUT_ROW && value <= BONUS_INDEFINITE) {
        return BONUS_NAMES[static_cast<size_t>(value - BONUS_CUT_ROW)];
    }
    return "";
}

// Value 103 has the longest name, "horns for neighbour", which fills all 19 places; the copy in
// square_label relies on no name being longer.
static_assert(square_name(103).size() == SQUARE_NAME_WIDTH);

}  // namespace

SquareLabel square_label(int value)
{
    SquareLabel label{};
    label.fill(' ');
    label[SQUARE_NAME_WIDTH] = 0;
    const std::string_view name = square_name(value);
    std::copy(name.begin(), name.end(), label.begin());
    return label;
}
