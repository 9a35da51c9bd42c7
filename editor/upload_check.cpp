/*
 * Judges an upload by kind, then size, then content, and words the result for the page; an empty
 * line means the file is accepted.
 */
#include "editor/upload_check.h"

#include <span>
#include <string>
#include <string_view>

#include "common/level_record.h"
#include "editor/level_set.h"

namespace {

// Far above any real level set.
constexpr uint32_t DATA_FILE_LIMIT = uint32_t{1} << 20;

// Static, so the returned pointer outlives the call; both functions overwrite it, so a caller
// copies the line before asking again.
std::string answer;

std::span<const uint8_t> bytes_of(const uint8_t* bytes, uint32_t length)
{
    // A null pointer gives an empty span, whatever the length says.
    return bytes == nullptr ? std::span<const uint8_t>() : std::span<const uint8_t>(bytes, length);
}

}  // namespace

const char* page_check_upload(const char* kind, const uint8_t* bytes, uint32_t length)
{
    if (std::string_view(kind) != LEVEL_FILE) {
        answer = "no file the editor reads";
    } else if (length > DATA_FILE_LIMIT) {
        answer = "too large (" + std::to_string(length) + " bytes)";
    } else {
        const std::string fault = level_file_fault(bytes_of(bytes, length));
        answer = fault.empty() ? fault : "no level set (" + fault + ")";
    }
    return answer.c_str();
}

const char* page_upload_contents(const char*, const uint8_t*, uint32_t length)
{
    // Whole records only: the division drops a partial one at the end.
    const uint32_t levels = length / LEVEL_RECORD_SIZE;
    answer = std::to_string(levels) + (levels == 1 ? " level" : " levels");
    return answer.c_str();
}

uint32_t page_upload_limit(const char*) { return DATA_FILE_LIMIT; }
