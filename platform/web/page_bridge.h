#pragma once
#include <cstdint>

// What the page (page.js) and the program say to each other: the functions of page_bridge.js.
// The page gathers the user's input in a queue as it comes; the program takes it from there at its
// polls, so that the page never calls into the program while the program is waiting.

enum class PageEventKind : int32_t { NONE, KEY_DOWN, KEY_UP, POINTER_MOVE, POINTER_BUTTONS };

struct PageEvent {
    PageEventKind kind;
    int32_t repeat;    // a key's auto-repeat
    int32_t shift;
    int32_t x, y;      // the pointer on the picture, in its 640 x 350 pixels
    int32_t buttons;   // the Mouse button bits held
    int32_t alt;       // Alt held
    char code[32];     // KeyboardEvent.code
    char text[8];      // the character the key types in the user's layout, in UTF-8, if one
};

extern "C" {
// The kind of the next event in the queue, NONE when it is empty.
PageEventKind page_peek_event();
// Takes the next event into event; false when the queue is empty.
bool page_take_event(PageEvent* event);
// Gives the browser the processor for up to ms milliseconds (0: only to let it do what is
// pending); any input ends the wait at once.
void page_wait(double ms);
// Draws rows first_row .. first_row + rows - 1 of a 640 x 350 RGBA picture on the page's canvas;
// the rest of the canvas stays as it is.
void page_show_rows(const uint8_t* rgba, int32_t first_row, int32_t rows);
// Whether the program draws its own mouse pointer, so that the page hides the browser's.
void page_pointer_shown(bool shown);
// The speaker: the square wave of the timer's divisor, sounding or not, from ahead_ms from now.
void page_speaker(uint16_t divisor, bool enabled, double ahead_ms);
// Whether a match is on: the page then keeps every key for the program and asks before it is left.
void page_in_match(bool in_match);
// The page's clock in milliseconds: it stands while the page is hidden.
double page_now_ms();
// Alt+Enter: the page's picture fills the screen, or no longer does.
void page_toggle_full_screen();
// What the desktop's window would have in its title bar (the code of a match, how many watch it).
void page_set_title(const char* title);
}
