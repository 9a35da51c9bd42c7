#pragma once
#include <SDL.h>

#include <memory>

// The window's pixels kept by the program and put into its X window with no round trip. SDL's window
// surface waits for the X server's answer after every update: a sleep and a wake-up of the program
// at every frame. A local server shares the pixels' memory and is only told which rectangles to
// take; a remote one gets them copied through the connection.
//
// Nothing waits for the server to have taken a rectangle before the pixels change again: a
// rectangle taken late shows pixels of a later frame, and the later frame's own update sends every
// pixel that it changed, so the window always ends on the latest picture.
class X11Picture {
public:
    // Null where the window is not an X window of 24-bit true colour: the window surface serves there.
    static std::unique_ptr<X11Picture> open(SDL_Window* window);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // Whether the pixels' memory is shared with the server, so that a whole picture costs no more
    // to send than a small one.
    bool shared() const;
    // The pixels, 0x00RRGGBB words of the window's size now: a new size brings new pixels, all black.
    // Null where the window has no area or no memory is to be had.
    SDL_Surface* surface();
    // Sends the rectangles of the pixels to the window.
    void put(const SDL_Rect* rects, int count);

private:
    struct Connection;
    explicit X11Picture(std::unique_ptr<Connection> connection);
    bool make_shared_pixels(int width, int height);
    bool make_copied_pixels(int width, int height);
    void release_pixels();

    std::unique_ptr<Connection> connection_;
};
