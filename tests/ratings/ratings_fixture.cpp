/*
 * Provides what the rating tests share: entries built byte by byte, keys queued for given ticks,
 * and the text screen and files read back. The backend calls the test's on_time hook each time the
 * program polls or lets time pass, which is how a test sees the screen while a call is still
 * running.
 */
#include "ratings_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/video_services.h"

std::vector<uint16_t> typed(const std::string& text)
{
    std::vector<uint16_t> words;
    for (const char c : text) {
        // The cast keeps codes above 127 from turning negative and picks the overload for a single
        // character.
        words.push_back(typed(static_cast<uint8_t>(c)));
    }
    return words;
}

std::string padded_name(const std::string& name)
{
    std::string bytes = name;
    // Shorter names are filled with zeros and longer ones cut, so an entry keeps its length.
    bytes.resize(RATING_NAME_SIZE, '\0');
    return bytes;
}

std::vector<uint8_t> entry(const std::string& name, int16_t rating, std::array<int16_t, 3> reserved)
{
    const std::string bytes = padded_name(name);
    std::vector<uint8_t> out(bytes.begin(), bytes.end());
    // Four fields, high byte first, follow the 13 name bytes: 21 in all.
    for (const int16_t field : {rating, reserved[0], reserved[1], reserved[2]}) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(field) >> 8));
        out.push_back(static_cast<uint8_t>(field & 0xFF));
    }
    return out;
}

std::vector<uint8_t> entries_rated(const std::vector<int16_t>& ratings)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < ratings.size(); ++i) {
        const std::vector<uint8_t> one = entry("P" + std::to_string(i + 1), ratings[i]);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// The hook comes first, so it sees the state before the backend moves on.
void WatchedBackend::poll()
{
    if (on_time) {
        on_time();
    }
    HeadlessBackend::poll();
}

void WatchedBackend::pass_time_ns(uint64_t ns)
{
    if (on_time) {
        on_time();
    }
    HeadlessBackend::pass_time_ns(ns);
}

void RatingsTest::SetUp()
{
    boot_machine(backend);
    set_video_mode(MODE_TEXT);
}

void RatingsTest::keys(const std::vector<uint16_t>& words, uint32_t first_tick, uint32_t spacing)
{
    for (size_t i = 0; i < words.size(); ++i) {
        backend.bios_key(first_tick + static_cast<uint32_t>(i) * spacing, words[i]);
    }
}

// A missing file also gives an empty result; file_exists tells the two apart.
std::vector<uint8_t> RatingsTest::read_file(const std::string& name) const
{
    std::ifstream in(dir.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RatingsTest::file_exists(const std::string& name) const { return std::filesystem::exists(dir.path() / name); }

std::string row_text(int row, int column, int width)
{
    std::string text;
    for (int x = column; x < column + width; ++x) {
        text += static_cast<char>(machine().video.text.character(x, row));
    }
    return text;
}

// Takes the column first, unlike row_text, which takes the row first.
uint8_t attribute(int column, int row) { return machine().video.text.attribute(column, row); }
