#pragma once
#include <cstdint>

// A level set the user gives the editor's page in place of the stored level.dat, read as the
// editor's level file is before anything is stored (level_file_fault): the page refuses one it
// would not take with that line, and names what a good one holds when it asks before replacing.
// The only kind is level.dat; a line stays valid until the next call.
extern "C" {
const char* page_check_upload(const char* kind, const uint8_t* bytes, uint32_t length);
const char* page_upload_contents(const char* kind, const uint8_t* bytes, uint32_t length);
uint32_t page_upload_limit(const char* kind);
}
