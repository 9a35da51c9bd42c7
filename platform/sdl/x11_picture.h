#pragma once
#include <SDL.h>

#include <memory>

// The window's pixels kept by the program and put into its X window through the connection, with no
// round trip. SDL's window surface waits for the X server's answer after every update: a sleep and a
// wake-up of the program at every frame. The rectangles a frame changes cost less to copy through
// the connection than that wait, and the pixels are free to change again as soon as they are sent.
class X11Picture {
public:
    // Null where the window is not an X window of 24-bit true colour: the window surface serves there.
    static std::unique_ptr<X11Picture> open(SDL_Window* window);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // The pixels, 0x00RRGGBB words of the window's size now: a new size brings new pixels, all black.
    // Null where the window has no area or no memory is to be had.
    SDL_Surface* surface();
    // Sends the rectangles of the pixels to the window.
    void put(const SDL_Rect* rects, int count);

private:
    struct Connection;
    explicit X11Picture(std::unique_ptr<Connection> connection);
    void release_pixels();

    std::unique_ptr<Connection> connection_;
};
