#include "platform/program_backend.h"
#include "platform/web/web_backend.h"

std::unique_ptr<Backend> program_backend(const char*, bool mouse_present)
{
    return std::make_unique<WebBackend>(mouse_present);
}

// The page shows standard output under the screen: the line is there already.
void show_start_failure(const char*, const std::string&) {}
