// A recording (.pfr) through its reader: whatever the bytes, one line of error or a recording, and
// a recording the reader accepts is one the writer gives back byte for byte (one of the former
// format, in the present format), whose events a machine takes in without fault.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "game/replay/recording_file.h"
#include "platform/headless/headless_backend.h"
#include "platform/input/recorded_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::variant<Recording, std::string> read = read_recording({data, size});
    if (const std::string* error = std::get_if<std::string>(&read)) {
        if (error->empty() || error->find('\n') != std::string::npos) {
            std::abort();
        }
        return 0;
    }
    const Recording& recording = std::get<Recording>(read);
    const std::vector<uint8_t> written = write_recording(recording);
    // One of the former format is written in the present one, which reads back the same.
    constexpr size_t BREAKING_AT = 10;
    const bool former = data[BREAKING_AT] == RECORDING_BREAKING_WITHOUT_KEYS && data[BREAKING_AT + 1] == 0;
    if (former) {
        const std::variant<Recording, std::string> again = read_recording(written);
        if (!std::holds_alternative<Recording>(again) || write_recording(std::get<Recording>(again)) != written) {
            std::abort();
        }
    } else if (written.size() != size || !std::equal(written.begin(), written.end(), data)) {
        std::abort();
    }
    // The events delivered to a machine that only polls, to a bounded time.
    HeadlessBackend::Options options;
    options.first_tick = recording.start.first_tick;
    options.date = recording.start.date;
    options.mouse_present = true;
    options.end_tick = 2000;
    HeadlessBackend backend(options);
    RecordedInput input(recording.events);
    backend.feed_from(&input);
    boot_machine(backend);
    try {
        for (;;) {
            backend.poll();
            while (machine().bios_keyboard.available()) {
                machine().bios_keyboard.pop();
            }
        }
    } catch (const ProgramEnd&) {
    }
    return 0;
}
