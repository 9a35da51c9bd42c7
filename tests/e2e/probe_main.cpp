// A program for the end-to-end tests: shows a known picture and writes what reaches it into a log,
// one line at a time, so that a test can drive it from outside and read what arrived.
//   raw XX            a byte on the keyboard line while its own handler is installed
//   bios XXXX         a BIOS key word, once F10 has removed the handler
//   click B X Y       a mouse button went down (1 left, 2 right) at picture pixel X, Y, after F10 again
//   phase P           the probe has begun phase P (raw, bios, mouse)
//   end               the window was closed
// Esc in the mouse phase ends the probe.
#include <cstdio>
#include <vector>

#include "common/system_services.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr uint8_t F10_MAKE = 0x44;
constexpr uint16_t F10_WORD = 0x4400;
constexpr uint16_t ESC_WORD = 0x011B;

// Blue everywhere, a red block in the top left corner and a green one in the bottom right, each a
// tenth of the picture's width and height.
void draw_known_picture()
{
    Video& video = machine().video;
    video.set_mode(static_cast<uint8_t>(VideoMode::GRAPHICS));
    PlanarScreen& screen = video.planar;
    screen.select_planes(0x01);
    for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
        screen.write(offset, 0xFF);
    }
    auto block = [&screen](int first_line, int first_byte, uint8_t colour) {
        for (int line = first_line; line < first_line + 35; ++line) {
            for (int byte = first_byte; byte < first_byte + 8; ++byte) {
                screen.select_planes(0x0F);
                screen.write(line * PlanarScreen::BYTES_PER_LINE + byte, 0x00);
                screen.select_planes(colour);
                screen.write(line * PlanarScreen::BYTES_PER_LINE + byte, 0xFF);
            }
        }
    };
    block(0, 0, 4);
    block(315, 72, 2);
}

void log_raw_bytes(std::FILE* log)
{
    std::vector<uint8_t> bytes;
    bool f10 = false;
    // Nothing after the F10 press is logged: its release may come in the same poll.
    machine().keyboard_line.install([&](uint8_t byte) {
        if (!f10) {
            bytes.push_back(byte);
            f10 = byte == F10_MAKE;
        }
    });
    while (!f10 || !bytes.empty()) {
        tick_count();
        for (uint8_t byte : bytes) {
            std::fprintf(log, "raw %02X\n", byte);
        }
        bytes.clear();
    }
    machine().keyboard_line.remove();
}

void log_bios_words(std::FILE* log)
{
    for (uint16_t word = 0; word != F10_WORD;) {
        word = read_key();
        std::fprintf(log, "bios %04X\n", word);
    }
}

void log_clicks(std::FILE* log)
{
    Mouse& mouse = machine().mouse;
    mouse.reset();
    mouse.show();
    uint8_t held = 0;
    for (;;) {
        if (key_available() && read_key() == ESC_WORD) {
            return;
        }
        const Mouse::State state = mouse.read();
        for (uint8_t button : {Mouse::LEFT_BUTTON, Mouse::RIGHT_BUTTON}) {
            if ((state.buttons & button) != 0 && (held & button) == 0) {
                std::fprintf(log, "click %d %d %d\n", button, state.x, state.y);
            }
        }
        held = state.buttons;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_probe LOG\n");
        return 2;
    }
    std::FILE* log = std::fopen(argv[1], "w");
    if (log == nullptr) {
        return 2;
    }
    std::setvbuf(log, nullptr, _IOLBF, 0);
    SdlBackend backend("e2e probe");
    boot_machine(backend);
    try {
        draw_known_picture();
        std::fprintf(log, "phase raw\n");
        log_raw_bytes(log);
        std::fprintf(log, "phase bios\n");
        log_bios_words(log);
        std::fprintf(log, "phase mouse\n");
        log_clicks(log);
    } catch (const ProgramEnd& end) {
        std::fprintf(log, "end\n");
        std::fclose(log);
        return end.status;
    }
    std::fclose(log);
    return 0;
}
