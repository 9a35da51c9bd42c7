/*
 * Hands the caller an SdlBackend to own as its Backend.
 */
#include "platform/program_backend.h"
#include "platform/sdl/sdl_backend.h"

std::unique_ptr<Backend> program_backend(const char* title, bool mouse_present)
{
    return std::make_unique<SdlBackend>(title, mouse_present);
}
