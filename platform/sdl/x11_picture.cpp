#include "platform/sdl/x11_picture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct X11Picture::Connection {
    SDL_Window* window;
    Display* display;
    Window x_window;
    Visual* visual;
    GC gc;
    bool share;   // false once the server could not attach the memory
    SDL_Surface* surface = nullptr;
    XImage* image = nullptr;   // describes the surface's pixels to Xlib
    XShmSegmentInfo segment{};   // shmaddr null while no memory is shared
};

namespace {

constexpr int HOST_BYTE_ORDER = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;

bool attach_refused = false;

int refuse_attach(Display*, XErrorEvent*)
{
    attach_refused = true;
    return 0;
}

// Only a server on this machine can attach the memory; a remote one answers with an error, which is
// expected here and so not reported.
bool attach(Display* display, XShmSegmentInfo& segment)
{
    XSync(display, False);   // earlier requests' errors go to the usual handler
    attach_refused = false;
    const auto usual = XSetErrorHandler(refuse_attach);
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(usual);
    return !attach_refused;
}

}  // namespace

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
    auto connection = std::unique_ptr<Connection>(new Connection{
        window, display, info.info.x11.window, attributes.visual, gc, XShmQueryExtension(display) == True});
    auto picture = std::unique_ptr<X11Picture>(new X11Picture(std::move(connection)));
    // Whether the memory can be shared is known from the first pixels on.
    picture->surface();
    return picture;
}

X11Picture::X11Picture(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11Picture::~X11Picture()
{
    release_pixels();
    XFreeGC(connection_->display, connection_->gc);
}

bool X11Picture::shared() const { return connection_->share; }

bool X11Picture::make_shared_pixels(int width, int height)
{
    Connection& c = *connection_;
    c.image = XShmCreateImage(c.display, c.visual, 24, ZPixmap, nullptr, &c.segment, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
    // The server takes the words as they lie in memory.
    if (c.image == nullptr || c.image->bits_per_pixel != 32 || c.image->byte_order != HOST_BYTE_ORDER) {
        return false;
    }
    c.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(c.image->bytes_per_line) * static_cast<size_t>(height),
                             IPC_CREAT | 0600);
    if (c.segment.shmid < 0) {
        return false;
    }
    void* memory = shmat(c.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(c.segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    c.segment.readOnly = True;
    c.segment.shmaddr = static_cast<char*>(memory);
    const bool attached = attach(c.display, c.segment);
    // Marked for removal now, the memory goes when both sides have let go, even if the program is
    // killed.
    shmctl(c.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(memory);
        c.segment.shmaddr = nullptr;
        return false;
    }
    c.image->data = c.segment.shmaddr;
    // New shared memory is all zeros: black.
    c.surface = SDL_CreateRGBSurfaceWithFormatFrom(memory, width, height, 32, c.image->bytes_per_line,
                                                   SDL_PIXELFORMAT_RGB888);
    return c.surface != nullptr;
}

bool X11Picture::make_copied_pixels(int width, int height)
{
    Connection& c = *connection_;
    // SDL clears the pixels it allocates: black.
    c.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (c.surface == nullptr) {
        return false;
    }
    c.image = XCreateImage(c.display, c.visual, 24, ZPixmap, 0, static_cast<char*>(c.surface->pixels),
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, c.surface->pitch);
    if (c.image == nullptr || c.image->bits_per_pixel != 32) {
        return false;
    }
    // The words are in this processor's order; Xlib turns them round for a server of the other.
    c.image->byte_order = HOST_BYTE_ORDER;
    return true;
}

void X11Picture::release_pixels()
{
    Connection& c = *connection_;
    SDL_FreeSurface(c.surface);
    c.surface = nullptr;
    if (c.segment.shmaddr != nullptr) {
        XShmDetach(c.display, &c.segment);
        XSync(c.display, False);   // the server lets go before the memory does
        shmdt(c.segment.shmaddr);
        c.segment.shmaddr = nullptr;
    }
    if (c.image != nullptr) {
        c.image->data = nullptr;   // the surface's or the shared memory, gone already
        XDestroyImage(c.image);
        c.image = nullptr;
    }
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
    if (c.share && !make_shared_pixels(width, height)) {
        release_pixels();
        c.share = false;
    }
    if (!c.share && !make_copied_pixels(width, height)) {
        release_pixels();
    }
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
        const auto w = static_cast<unsigned>(r.w);
        const auto h = static_cast<unsigned>(r.h);
        if (c.segment.shmaddr != nullptr) {
            XShmPutImage(c.display, c.x_window, c.gc, c.image, r.x, r.y, r.x, r.y, w, h, False);
        } else {
            XPutImage(c.display, c.x_window, c.gc, c.image, r.x, r.y, r.x, r.y, w, h);
        }
    }
    XFlush(c.display);
}
