#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A file the user gives the page in place of one of the play directory's, read by the readers the
// game reads it with before anything is stored: the page refuses a file they would not take with
// their line, and names what a good one holds when it asks before replacing the stored one.
// Kinds are the names the file is stored under: ratings.dat, level.dat, secret.dat, and
// replay.pfr, the recording the page plays back.
struct UploadVerdict {
    std::string fault;      // why it is refused ("no rating list (7 bytes, ...)"); empty when taken
    std::string contents;   // what it holds ("3 players", "2 levels"), for the question
};

UploadVerdict check_upload(std::string_view kind, std::span<const uint8_t> bytes);
// The largest file of that kind the page reads at all, so that nothing larger is held in memory.
size_t upload_limit(std::string_view kind);

// The recording's verdict and bound (upload_recording.cpp).
UploadVerdict check_recording_upload(std::span<const uint8_t> bytes);
size_t recording_upload_limit();

// The same for the page (page.js), which passes the bytes in the program's memory; the line stays
// valid until the next call.
extern "C" {
const char* page_check_upload(const char* kind, const uint8_t* bytes, uint32_t length);
const char* page_upload_contents(const char* kind, const uint8_t* bytes, uint32_t length);
uint32_t page_upload_limit(const char* kind);
}
