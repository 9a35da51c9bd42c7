// The recording's part of the check of an upload (upload_check.h), apart since the recording's
// header names its rating file as the rating file's own header does.
#include <variant>

#include "game/replay/recording_file.h"
#include "game/upload_check.h"

UploadVerdict check_recording_upload(std::span<const uint8_t> bytes)
{
    std::variant<Recording, std::string> read = read_recording(bytes);
    if (const std::string* wrong = std::get_if<std::string>(&read)) {
        return {*wrong, {}};
    }
    const size_t levels = std::get<Recording>(read).checks.size();
    return {{}, "a recording of " + std::to_string(levels) + (levels == 1 ? " level end" : " level ends")};
}

size_t recording_upload_limit() { return MAX_RECORDING_BYTES; }
