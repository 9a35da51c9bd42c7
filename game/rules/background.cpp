#include "game/rules/background.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/data_file.h"
#include "common/screen.h"
#include "common/video_services.h"

namespace {

struct ChunkReader {
    std::FILE* file;
    long remaining;   // file bytes not yet read
    std::vector<uint8_t> chunk;
    size_t length = 0;
    size_t position = 0;

    // When at most one byte of the chunk is left unprocessed, the next chunk is read to follow it, so
    // that a run code and its value byte are never split. With nothing more in the file decoding ends
    // there, even when that last byte is a lone literal: where a picture stops depends on this rule.
    bool has_code()
    {
        if (length - position > 1) {
            return true;
        }
        if (remaining <= 0) {
            return false;
        }
        const size_t kept = length - position;
        if (kept == 1) {
            chunk[0] = chunk[position];
        }
        const size_t wanted = std::min<size_t>(static_cast<size_t>(remaining), chunk.size() - kept);
        const size_t got = std::fread(chunk.data() + kept, 1, wanted, file);
        remaining = got == wanted ? remaining - static_cast<long>(got) : 0;
        length = kept + got;
        position = 0;
        return length > 1;
    }
};

long file_length(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long length = std::ftell(file);
    return length < 0 ? 0 : length;
}

void decode(ChunkReader& reader)
{
    // The end is looked for after each code, so the first code is always taken; only a run code
    // whose value byte is missing is not.
    if (!reader.has_code() && (reader.length == 0 || reader.chunk[0] >= RUN_CODE)) {
        return;
    }
    int pending_copies = 0;
    uint8_t pending_value = 0;
    for (int line = 0; line < SCREEN_LINES; ++line) {
        for (int plane = 0; plane < 4; ++plane) {
            select_planes(PLANE_MASKS[plane]);
            const int32_t row_start = line * BYTES_PER_LINE;
            int x = 0;
            // What of a run does not fit in this plane row goes on at the start of the next one.
            auto write_run = [&] {
                for (; pending_copies > 0 && x < BYTES_PER_LINE; --pending_copies) {
                    put_screen_byte(row_start + x++, pending_value);
                }
            };
            write_run();
            while (x < BYTES_PER_LINE) {
                const uint8_t code = reader.chunk[reader.position++];
                if (code < RUN_CODE) {
                    put_screen_byte(row_start + x++, code);
                } else {
                    pending_value = reader.chunk[reader.position++];
                    pending_copies = code - RUN_CODE;
                    write_run();
                }
                if (!reader.has_code()) {
                    return;
                }
            }
        }
    }
}

}  // namespace

void load_background(const char* file_name)
{
    // The mode set also leaves write mode 0, which is all our screen knows.
    set_video_mode(MODE_GRAPHICS);
    std::FILE* file = open_data_file(file_name, "rb");
    if (file == nullptr) {
        return;
    }
    // Byte 0 is not part of the picture.
    const long length = file_length(file);
    if (length > 1 && std::fseek(file, 1, SEEK_SET) == 0) {
        ChunkReader reader{file, length - 1, std::vector<uint8_t>(BACKGROUND_CHUNK)};
        decode(reader);
    }
    std::fclose(file);
}
