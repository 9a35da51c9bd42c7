/*
 * Keeps the pointer within its ranges and counts hides against shows.
 */
#include "platform/mouse/mouse.h"

#include <algorithm>

uint16_t Mouse::reset()
{
    if (!present_) {
        return 0;
    }
    visible_level_ = -1;
    min_x_ = 0;
    max_x_ = 639;
    min_y_ = 0;
    max_y_ = 349;
    x_ = 320;
    y_ = 175;
    return DRIVER_PRESENT;
}

void Mouse::show()
{
    // Shows beyond 0 are not saved up: after two hides it takes two shows, however many came
    // before.
    if (visible_level_ < 0) {
        ++visible_level_;
    }
}

void Mouse::set_horizontal_range(int min_x, int max_x)
{
    // Bounds may come swapped; std::clamp needs them in order.
    min_x_ = std::min(min_x, max_x);
    max_x_ = std::max(min_x, max_x);
    move_to(x_, y_);
}

void Mouse::set_vertical_range(int min_y, int max_y)
{
    min_y_ = std::min(min_y, max_y);
    max_y_ = std::max(min_y, max_y);
    move_to(x_, y_);
}

void Mouse::move_to(int x, int y)
{
    x_ = std::clamp(x, min_x_, max_x_);
    y_ = std::clamp(y, min_y_, max_y_);
}
