#pragma once
#include <cstdint>
#include <vector>

// The sound effects' notes as they are written down, for the tests of what the speaker is told
// and of what a listener hears.
namespace effect_notes {

inline constexpr int32_t TONE_CLOCK = 1193280;
inline constexpr uint16_t divisor_of(int32_t hz) { return static_cast<uint16_t>(TONE_CLOCK / hz); }

struct Note {
    int32_t hz;
    int32_t ticks;
    bool gap = true;
};

inline const std::vector<Note> LEFT_TOPPED_OUT = {{784, 2},  {698, 2},  {698, 12}, {880, 2},  {987, 2},  {1110, 2},
                                                  {1174, 2}, {1318, 2}, {1397, 2}, {1318, 3}, {1174, 1}, {1174, 12}};
inline const std::vector<Note> LEFT_CLEARED = {{1174, 4}, {1174, 4}, {1174, 4}, {1174, 3}, {1318, 1},
                                               {880, 3},  {880, 1},  {880, 3},  {880, 1},  {880, 8}};
inline const std::vector<Note> RIGHT_TOPPED_OUT = {
    {880, 4},  {784, 2},        {880, 2, false}, {880, 4},  {987, 2},        {784, 2, false}, {784, 2},
    {659, 6, false}, {659, 4},  {659, 2},        {1318, 2}, {1318, 4},       {987, 2},        {880, 2, false},
    {880, 2},  {784, 2},        {784, 2},        {659, 2, false}, {659, 16}};
inline const std::vector<Note> RIGHT_CLEARED = {
    {880, 2}, {1046, 2}, {1174, 2}, {1397, 2}, {1174, 2}, {1046, 2}, {880, 2}, {784, 2}, {698, 2}, {784, 4, false},
    {587, 8}, {880, 2},  {698, 2},  {784, 2},  {698, 2},  {587, 4},  {698, 2}, {784, 2}, {587, 2}, {698, 12}};

// The fanfare: effect 2, effect 2 without its last note, the last eight notes of effect 1. Its
// lengths are in units of 25000 busy-loop iterations, and every note has its gap.
inline std::vector<Note> match_start_notes()
{
    std::vector<Note> notes = LEFT_CLEARED;
    notes.insert(notes.end(), LEFT_CLEARED.begin(), LEFT_CLEARED.end() - 1);
    notes.insert(notes.end(), LEFT_TOPPED_OUT.end() - 8, LEFT_TOPPED_OUT.end());
    return notes;
}

// One tick each.
inline std::vector<uint16_t> level_end_divisors()
{
    return {divisor_of(500), divisor_of(600), divisor_of(700), divisor_of(800), divisor_of(900)};
}

inline std::vector<uint16_t> match_end_divisors()
{
    std::vector<uint16_t> divisors;
    for (int32_t k : {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        divisors.push_back(static_cast<uint16_t>(TONE_CLOCK / k / 200));
    }
    return divisors;
}

}  // namespace effect_notes
