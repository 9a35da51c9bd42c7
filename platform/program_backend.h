#pragma once
#include <memory>

#include "platform/machine.h"

// The machine a program runs on: the one backend linked into it (a desktop window, or a browser
// page), so that the programs' mains never name it. mouse_present false starts the program as on a
// PC without a mouse driver.
std::unique_ptr<Backend> program_backend(const char* title, bool mouse_present = true);
