/*
 * Judges the bytes of an upload by the name of the file they are meant to be. check_upload tests
 * the size first and then passes them to the check for that kind, whose verdict carries either a
 * fault or a short description of the contents. The page_ functions offer the same through plain
 * pointers and C strings; both text answers share one buffer, so a returned pointer holds only
 * until the next call of either.
 */
#include "game/upload_check.h"

#include "common/level_record.h"
#include "game/comforts/rating_secret.h"
#include "game/ratings/rating_file.h"

namespace {

// Far above any real level set or rating list.
constexpr size_t DATA_FILE_LIMIT = size_t{1} << 20;

UploadVerdict check_ratings(std::span<const uint8_t> bytes)
{
    // The cast to long loses nothing, as check_upload has already held the size to
    // DATA_FILE_LIMIT.
    const std::string fault = rating_file_fault(static_cast<long>(bytes.size()));
    if (!fault.empty()) {
        return {"no rating list (" + fault + ")", {}};
    }
    const size_t players = bytes.size() / RATING_ENTRY_SIZE;
    return {{}, std::to_string(players) + (players == 1 ? " player" : " players")};
}

UploadVerdict check_levels(std::span<const uint8_t> bytes)
{
    const std::string fault = level_file_fault(bytes);
    if (!fault.empty()) {
        return {"no level set (" + fault + ")", {}};
    }
    const size_t levels = bytes.size() / LEVEL_RECORD_SIZE;
    return {{}, std::to_string(levels) + (levels == 1 ? " level" : " levels")};
}

// The player's secret, moved from another machine: his names on a server's list go with it.
UploadVerdict check_secret(std::span<const uint8_t> bytes)
{
    // A view of the same bytes, with the length given, so they need no terminating zero.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!secret_of_text(text)) {
        return {"no secret (" + std::to_string(bytes.size()) + " bytes, not 64 hexadecimal digits)", {}};
    }
    // The text names the kind only; the secret itself appears in neither verdict.
    return {{}, "a secret"};
}

}  // namespace

UploadVerdict check_upload(std::string_view kind, std::span<const uint8_t> bytes)
{
    // A file of exactly the limit passes: 1048576 bytes for a data file, but not 1048577. An
    // unknown kind has that limit too, so a larger one is called too large before its name is
    // looked at.
    if (bytes.size() > upload_limit(kind)) {
        return {"too large (" + std::to_string(bytes.size()) + " bytes)", {}};
    }
    if (kind == RATINGS_FILE) {
        return check_ratings(bytes);
    }
    if (kind == "level.dat") {
        return check_levels(bytes);
    }
    if (kind == SECRET_FILE) {
        return check_secret(bytes);
    }
    if (kind == "replay.pfr") {
        return check_recording_upload(bytes);
    }
    return {"no file the game reads", {}};
}

size_t upload_limit(std::string_view kind) { return kind == "replay.pfr" ? recording_upload_limit() : DATA_FILE_LIMIT; }

namespace {

// Outlives the calls, so that the c_str() handed out does not point into a destroyed temporary.
std::string answer;

// A null pointer gives an empty span whatever the length says.
std::span<const uint8_t> bytes_of(const uint8_t* bytes, uint32_t length)
{
    return bytes == nullptr ? std::span<const uint8_t>() : std::span<const uint8_t>(bytes, length);
}

}  // namespace

const char* page_check_upload(const char* kind, const uint8_t* bytes, uint32_t length)
{
    answer = check_upload(kind, bytes_of(bytes, length)).fault;
    return answer.c_str();
}

// Runs the whole check again rather than relying on an earlier page_check_upload, so the two can
// be called in either order.
const char* page_upload_contents(const char* kind, const uint8_t* bytes, uint32_t length)
{
    answer = check_upload(kind, bytes_of(bytes, length)).contents;
    return answer.c_str();
}

uint32_t page_upload_limit(const char* kind) { return static_cast<uint32_t>(upload_limit(kind)); }
