#include "game/devices/sound_effects.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "common/system_services.h"

namespace {

// The timer's input clock as the tunes were worked out; the speaker really divides 1193182 Hz,
// a difference nobody hears.
constexpr int32_t TONE_CLOCK = 1193280;
constexpr int32_t GAP_FREQUENCY = 30000;   // beyond hearing: a silence that keeps the speaker on
constexpr int32_t BUSY_UNIT = 25000;
constexpr int32_t BUSY_GAP = 12000;
constexpr uint16_t SILENT_DIVISOR = 1;
constexpr int32_t LARGEST_DIVISOR = 65536;   // written as 0, which the timer counts as 65536
constexpr int32_t CLICK_HZ = 3000;
constexpr uint32_t CLICK_ITERATIONS = 5000;

constexpr uint16_t tone_divisor(int32_t frequency_hz)
{
    if (frequency_hz <= 0) {
        return SILENT_DIVISOR;
    }
    // Only 16 bits reach the timer, which counts 0 as 65536: unclamped, a tone below its lowest
    // would come out as some higher one, and one above its highest as the lowest.
    return static_cast<uint16_t>(std::clamp(TONE_CLOCK / frequency_hz, int32_t{SILENT_DIVISOR}, LARGEST_DIVISOR));
}

struct Note {
    int32_t frequency_hz;
    int32_t ticks;
    bool gap;
};
constexpr bool GAP = true;
constexpr bool NO_GAP = false;

constexpr Note LEFT_TOPPED_OUT[] = {
    {784, 2, GAP},  {698, 2, GAP},  {698, 12, GAP}, {880, 2, GAP},  {987, 2, GAP},  {1110, 2, GAP},
    {1174, 2, GAP}, {1318, 2, GAP}, {1397, 2, GAP}, {1318, 3, GAP}, {1174, 1, GAP}, {1174, 12, GAP},
};

constexpr Note LEFT_CLEARED[] = {
    {1174, 4, GAP}, {1174, 4, GAP}, {1174, 4, GAP}, {1174, 3, GAP}, {1318, 1, GAP},
    {880, 3, GAP},  {880, 1, GAP},  {880, 3, GAP},  {880, 1, GAP},  {880, 8, GAP},
};

// Two notes of one frequency without a gap between them sound as one longer note.
constexpr Note RIGHT_TOPPED_OUT[] = {
    {880, 4, GAP},    {784, 2, GAP},    {880, 2, NO_GAP}, {880, 4, GAP},  {987, 2, GAP},
    {784, 2, NO_GAP}, {784, 2, GAP},    {659, 6, NO_GAP}, {659, 4, GAP},  {659, 2, GAP},
    {1318, 2, GAP},   {1318, 4, GAP},   {987, 2, GAP},    {880, 2, NO_GAP}, {880, 2, GAP},
    {784, 2, GAP},    {784, 2, GAP},    {659, 2, NO_GAP}, {659, 16, GAP},
};

constexpr Note RIGHT_CLEARED[] = {
    {880, 2, GAP}, {1046, 2, GAP}, {1174, 2, GAP}, {1397, 2, GAP}, {1174, 2, GAP},
    {1046, 2, GAP}, {880, 2, GAP}, {784, 2, GAP},  {698, 2, GAP},  {784, 4, NO_GAP},
    {587, 8, GAP}, {880, 2, GAP},  {698, 2, GAP},  {784, 2, GAP},  {698, 2, GAP},
    {587, 4, GAP}, {698, 2, GAP},  {784, 2, GAP},  {587, 2, GAP},  {698, 12, GAP},
};

// The fanfare is the left player's clearing tune, that tune again without its last note, and the
// last eight notes of his topping-out tune; a tick of theirs is one BUSY_UNIT here, and every note
// has its gap.
constexpr size_t FANFARE_TAIL = 8;
constexpr auto MATCH_START = [] {
    std::array<Note, 2 * std::size(LEFT_CLEARED) - 1 + FANFARE_TAIL> notes{};
    auto next = std::copy(std::begin(LEFT_CLEARED), std::end(LEFT_CLEARED), notes.begin());
    next = std::copy(std::begin(LEFT_CLEARED), std::end(LEFT_CLEARED) - 1, next);
    std::copy(std::end(LEFT_TOPPED_OUT) - FANFARE_TAIL, std::end(LEFT_TOPPED_OUT), next);
    return notes;
}();
static_assert(MATCH_START.size() == 27);

constexpr int32_t LEVEL_END_HZ[] = {500, 600, 700, 800, 900};
// About 200 x k Hz: down from 2000 Hz to 200 Hz and back up.
constexpr int32_t MATCH_END_STEPS[] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

Speaker& speaker() { return machine().speaker; }

// Timer gate and speaker data on, on the port's present value.
void enable_speaker() { speaker().write_port_61h(speaker().read_port_61h() | Speaker::GATE_BITS); }

// Remembers port 61h when an effect begins and writes it back when it ends, also when the window
// is closed in the middle of the effect: the speaker is as silent as it was before.
class SpeakerRestore {
public:
    SpeakerRestore() : saved_(speaker().read_port_61h()) {}
    ~SpeakerRestore() { speaker().write_port_61h(saved_); }
    SpeakerRestore(const SpeakerRestore&) = delete;
    SpeakerRestore& operator=(const SpeakerRestore&) = delete;

private:
    uint8_t saved_;
};

void busy_count(int32_t iterations) { busy_wait(static_cast<uint32_t>(std::max(iterations, int32_t{0}))); }

void play_tune(std::span<const Note> notes)
{
    const SpeakerRestore restore;
    enable_speaker();
    for (const Note& note : notes) {
        play_note(note.frequency_hz, note.ticks, note.gap ? GAP_FREQUENCY : 0);
    }
}

void play_match_start()
{
    const SpeakerRestore restore;
    enable_speaker();
    for (const Note& note : MATCH_START) {
        play_busy_note(note.frequency_hz, note.ticks * BUSY_UNIT, BUSY_GAP);
    }
}

// One step of the level-end signal and of the match-end sweep: a tone up to the next tick.
void sound_until_next_tick(uint16_t divisor)
{
    speaker().set_divisor(divisor);
    enable_speaker();
    wait_ticks(1);
}

void play_level_end()
{
    const SpeakerRestore restore;
    for (int32_t frequency_hz : LEVEL_END_HZ) {
        sound_until_next_tick(tone_divisor(frequency_hz));
    }
}

void play_match_end()
{
    const SpeakerRestore restore;
    for (int32_t k : MATCH_END_STEPS) {
        sound_until_next_tick(static_cast<uint16_t>(TONE_CLOCK / k / 200));
    }
}

void play_click()
{
    const SpeakerRestore restore;
    speaker().set_divisor(tone_divisor(CLICK_HZ));
    enable_speaker();
    busy_wait(CLICK_ITERATIONS);
}

struct Effect {
    uint8_t number;
    void (*play)();
};
constexpr Effect EFFECTS[] = {
    {SFX_MATCH_START, play_match_start},
    {SFX_LEFT_TOPPED_OUT, [] { play_tune(LEFT_TOPPED_OUT); }},
    {SFX_LEFT_CLEARED, [] { play_tune(LEFT_CLEARED); }},
    {SFX_RIGHT_TOPPED_OUT, [] { play_tune(RIGHT_TOPPED_OUT); }},
    {SFX_RIGHT_CLEARED, [] { play_tune(RIGHT_CLEARED); }},
    {SFX_CLICK, play_click},
    {SFX_MATCH_END, play_match_end},
    {SFX_LEVEL_END, play_level_end},
};

}  // namespace

void play_effect(uint8_t effect)
{
    const auto found = std::find_if(std::begin(EFFECTS), std::end(EFFECTS),
                                    [effect](const Effect& e) { return e.number == effect; });
    if (found != std::end(EFFECTS)) {
        found->play();
    }
}

void play_note(int32_t frequency_hz, int32_t ticks, int32_t gap_hz)
{
    speaker().set_divisor(tone_divisor(frequency_hz));
    wait_ticks(ticks);
    if (gap_hz != 0) {
        speaker().set_divisor(tone_divisor(gap_hz));
        wait_ticks(1);
    }
}

void play_busy_note(int32_t frequency_hz, int32_t on_count, int32_t off_count)
{
    speaker().set_divisor(tone_divisor(frequency_hz));
    busy_count(on_count);
    speaker().set_divisor(SILENT_DIVISOR);
    busy_count(off_count);
}
