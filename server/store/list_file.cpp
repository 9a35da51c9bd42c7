/*
 * Packs the rating list into fixed-size records, cutting it at the most a file holds.
 */
#include "server/store/list_file.h"

#include <algorithm>

std::vector<uint8_t> list_file_of(const std::vector<ListEntry>& entries)
{
    const size_t count = std::min(entries.size(), LIST_FILE_MOST_ENTRIES);
    std::vector<uint8_t> file(count * LIST_FILE_ENTRY_BYTES, 0);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = file.data() + i * LIST_FILE_ENTRY_BYTES;
        std::copy(entries[i].name.begin(), entries[i].name.end(), entry);
        // 1500 is 0x05DC and is stored as 5, then 220; the reserved bytes stay 0 from the fill.
        const auto rating = static_cast<uint16_t>(entries[i].rating);
        entry[STORED_NAME_BYTES] = static_cast<uint8_t>(rating >> 8);
        entry[STORED_NAME_BYTES + 1] = static_cast<uint8_t>(rating & 0xFF);
    }
    return file;
}
