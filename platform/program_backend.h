#pragma once
#include <memory>
#include <string>

#include "platform/machine.h"

// The machine a program runs on: the one backend linked into it (a desktop window, or a browser
// page), so that the programs' mains never name it. mouse_present false starts the program as on a
// PC without a mouse driver.
std::unique_ptr<Backend> program_backend(const char* title, bool mouse_present = true);

// A program that could not start has said why in one line on standard output. Started from a
// desktop entry, where neither its input nor its output is a terminal, nobody reads that: the
// window backend then shows the line in a message box too and returns when it is closed.
void show_start_failure(const char* title, const std::string& line);
