/*
 * Codes the plane rows greedily from the first byte on, each pass of the loop taking the longest
 * run that starts there, and puts a zero byte in front to make the file.
 */
#include "background_code.h"

#include <cstddef>

#include "game/rules/background.h"

namespace {

constexpr size_t LONGEST_RUN = 63;

}  // namespace

std::vector<uint8_t> run_length_code(const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> code;
    for (size_t at = 0; at < stream.size();) {
        const uint8_t value = stream[at];
        size_t run = 1;
        while (at + run < stream.size() && run < LONGEST_RUN && stream[at + run] == value) {
            ++run;
        }
        const bool last = at + run == stream.size();
        // A lone byte of 0xC0 or more would read as a count, so it gets one too: 0xC5 becomes 0xC1
        // 0xC5.
        if (run > 1 || value >= RUN_CODE || last) {
            code.push_back(static_cast<uint8_t>(RUN_CODE + run));
        }
        code.push_back(value);
        at += run;
    }
    return code;
}

std::vector<uint8_t> background_file(const std::vector<uint8_t>& plane_rows)
{
    std::vector<uint8_t> file{0};
    const std::vector<uint8_t> code = run_length_code(plane_rows);
    file.insert(file.end(), code.begin(), code.end());
    return file;
}
