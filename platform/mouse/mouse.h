#pragma once
#include <cstdint>

// What the mouse driver (interrupt 33h) offers: reset and presence, pointer ranges, show and hide,
// and the buttons with the pointer position in screen pixels (640 x 350), whatever the window size.
class Mouse {
public:
    static constexpr uint16_t DRIVER_PRESENT = 0xFFFF;
    static constexpr uint8_t LEFT_BUTTON = 1;
    static constexpr uint8_t RIGHT_BUTTON = 2;

    // Function 0: hides the pointer, centres it, and answers FFFFh when a mouse is there.
    uint16_t reset();
    void set_horizontal_range(int min_x, int max_x);
    void set_vertical_range(int min_y, int max_y);
    // Functions 1 and 2 keep a count, as the driver does: the pointer shows while the count is 0,
    // so every hide needs its show.
    void show();
    void hide() { --visible_level_; }
    bool pointer_visible() const { return present_ && visible_level_ == 0; }
    struct State {
        uint8_t buttons;
        int x, y;
    };
    // Function 3: the backend then knows that the program has seen the buttons.
    State read()
    {
        buttons_seen_ = true;
        return peek();
    }
    // The same for the hardware's side (the pointer's drawing, the backend): not a program's read.
    State peek() const { return {buttons_, x_, y_}; }
    // Whether the program has read the buttons since they last changed.
    bool buttons_seen() const { return buttons_seen_; }

    // The backend's side: the hardware.
    void connect(bool present) { present_ = present; }
    void move_to(int x, int y);
    void set_buttons(uint8_t buttons)
    {
        buttons_seen_ = buttons_seen_ && buttons == buttons_;
        buttons_ = buttons;
    }

private:
    bool present_ = false;
    int visible_level_ = -1;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 349;
    int x_ = 320, y_ = 175;
    uint8_t buttons_ = 0;
    bool buttons_seen_ = true;
};
