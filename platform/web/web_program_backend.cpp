/*
 * Ignores its first argument; the caller owns the WebBackend returned.
 */
#include "platform/program_backend.h"
#include "platform/web/web_backend.h"

std::unique_ptr<Backend> program_backend(const char*, bool mouse_present)
{
    return std::make_unique<WebBackend>(mouse_present);
}
