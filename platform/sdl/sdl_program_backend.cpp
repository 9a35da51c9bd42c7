#include "platform/program_backend.h"

#include <unistd.h>

#include <SDL.h>

#include "platform/sdl/sdl_backend.h"

std::unique_ptr<Backend> program_backend(const char* title, bool mouse_present)
{
    return std::make_unique<SdlBackend>(title, mouse_present);
}

void show_start_failure(const char* title, const std::string& line)
{
    if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO)) {
        return;
    }
    // Without a display, or without the X fonts SDL draws its box with, nothing is shown: standard
    // output has the line all the same.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, line.c_str(), nullptr);
}
