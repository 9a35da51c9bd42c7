#include "platform/sdl/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct X11Picture::Connection {
    SDL_Window* window;
    Display* display;
    Window x_window;
    Visual* visual;
    GC gc;
    SDL_Surface* surface = nullptr;
    XImage* image = nullptr;   // describes the surface's pixels to Xlib
};

std::unique_ptr<X11Picture> X11Picture::open(SDL_Window* window)
{
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
        return nullptr;
    }
    const Visual* visual = attributes.visual;
    // A window of depth 32 has an alpha channel, which these words leave at 0: see-through under a
    // compositor.
    if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 ||
        visual->blue_mask != 0x0000FF) {
        return nullptr;
    }
    GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
    auto connection = std::unique_ptr<Connection>(
        new Connection{window, display, info.info.x11.window, attributes.visual, gc});
    return std::unique_ptr<X11Picture>(new X11Picture(std::move(connection)));
}

X11Picture::X11Picture(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Picture::~X11Picture()
{
    release_pixels();
    XFreeGC(connection_->display, connection_->gc);
}

void X11Picture::release_pixels()
{
    Connection& c = *connection_;
    if (c.image != nullptr) {
        c.image->data = nullptr;   // the surface's, freed with it
        XDestroyImage(c.image);
        c.image = nullptr;
    }
    SDL_FreeSurface(c.surface);
    c.surface = nullptr;
}

SDL_Surface* X11Picture::surface()
{
    Connection& c = *connection_;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(c.window, &width, &height);
    if (c.surface != nullptr && c.surface->w == width && c.surface->h == height) {
        return c.surface;
    }
    release_pixels();
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // SDL clears the pixels it allocates: black.
    c.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (c.surface == nullptr) {
        return nullptr;
    }
    c.image = XCreateImage(c.display, c.visual, 24, ZPixmap, 0, static_cast<char*>(c.surface->pixels),
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, c.surface->pitch);
    if (c.image == nullptr || c.image->bits_per_pixel != 32) {
        release_pixels();
        return nullptr;
    }
    // The words are in this processor's order; Xlib turns them round for a server of the other.
    c.image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    return c.surface;
}

void X11Picture::put(const SDL_Rect* rects, int count)
{
    Connection& c = *connection_;
    if (c.image == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        XPutImage(c.display, c.x_window, c.gc, c.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
    }
    XFlush(c.display);
}
