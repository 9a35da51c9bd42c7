// The game on the SDL backend with two virtual gamepads: a pad's control is taken by the key
// definition like a key, moves its player's piece in play, and a pad unplugged and plugged back
// during the level goes on with the same keys. The pads are worked from a second thread, as a
// player works his, while the game runs its loops on the main thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "common/video_services.h"
#include "e2e_harness.h"
#include "game/match/key_definition.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/level_start.h"
#include "game/match/match_state.h"
#include "game/match/play_loop.h"
#include "game/match/startup.h"
#include "game/rules/game_state.h"
#include "platform/keyboard/gamepad_codes.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int DPAD_RIGHT = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;

// The pad thread's steps wait for the game to be at these points.
std::atomic<int> game_at{0};
constexpr int DEFINING = 1, PLAYING = 2;

void wait_for(int point)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (game_at < point && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

int attach_pad()
{
    return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
}

// Held long enough for the game's polls to see it, as a finger does.
void press_button(int device_index, int button)
{
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_index));
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    std::this_thread::sleep_for(100ms);
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    std::this_thread::sleep_for(100ms);
}

void tap_key(SDL_Scancode scancode)
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
        std::this_thread::sleep_for(50ms);
    }
}

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.running()) << "Xvfb did not start";
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // No window manager gives the window the focus; pads count all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        for (const char* file : {"prim.pic", "fone.dat", "font.dat"}) {
            fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, play_directory.path() / file);
        }
        // One empty level at the slowest speed: the pieces fall a row in half a second.
        std::vector<uint8_t> level(LEVEL_RECORD_SIZE, 0);
        level[LEVEL_FALL_TICKS_OFFSET] = 9;
        play_directory.write("level.dat", level);
    }

    e2e::VirtualDisplay display;
    TempDir play_directory;
};

TEST_F(GamepadTest, PadControlsAreDefinedAsKeysMovePiecesAndSurviveAnUnplugging)
{
    SdlBackend backend("pairfall");
    boot_machine(backend);
    auto gs = std::make_unique<GameState>();
    ASSERT_TRUE(start_up(*gs));
    // SDL's joysticks are started here for the virtual pads; the backend starts them again for
    // itself with the window and finds the pads there.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    ASSERT_EQ(attach_pad(), 0) << SDL_GetError();
    ASSERT_EQ(attach_pad(), 1) << SDL_GetError();

    std::array<int16_t, 2> columns_before{};
    std::thread pads([&] {
        wait_for(DEFINING);
        std::this_thread::sleep_for(300ms);
        // Leave play Q; the left player A, W, pad 1's d-pad right, S; the right player Left, Up,
        // pad 2's d-pad right, Down; pause P.
        for (SDL_Scancode key : {SDL_SCANCODE_Q, SDL_SCANCODE_A, SDL_SCANCODE_W}) {
            tap_key(key);
        }
        press_button(0, DPAD_RIGHT);
        for (SDL_Scancode key : {SDL_SCANCODE_S, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}) {
            tap_key(key);
        }
        press_button(1, DPAD_RIGHT);
        for (SDL_Scancode key : {SDL_SCANCODE_DOWN, SDL_SCANCODE_P}) {
            tap_key(key);
        }
        wait_for(PLAYING);
        std::this_thread::sleep_for(300ms);
        press_button(0, DPAD_RIGHT);
        press_button(1, DPAD_RIGHT);
        // Pad 1 out and in again: it is pad 1 again, its keys the same.
        SDL_JoystickDetachVirtual(0);
        std::this_thread::sleep_for(300ms);
        const int again = attach_pad();
        std::this_thread::sleep_for(300ms);
        press_button(again, DPAD_RIGHT);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });

    MatchState ms;
    bool ended = false;
    try {
        install_keyboard_handler(*gs);
        game_at = DEFINING;
        define_keys(*gs);
        set_video_mode(MODE_GRAPHICS);
        ms.level_count = 1;
        start_level(*gs, ms);
        columns_before = gs->piece_column;
        game_at = PLAYING;
        play_level(*gs, ms);
    } catch (const ProgramEnd&) {
        ended = true;
    }
    pads.join();
    ASSERT_TRUE(ended);
    const KeyTable expected = {0x10, 0x1E, 0x11, gamepad_code(0, DPAD_RIGHT), 0x1F, 0x4B, 0x48,
                               gamepad_code(1, DPAD_RIGHT), 0x50, 0x19};
    EXPECT_EQ(gs->keys, expected);
    EXPECT_EQ(gs->piece_column[0], columns_before[0] + 2) << "pad 1: once before the unplugging, once after";
    EXPECT_EQ(gs->piece_column[1], columns_before[1] + 1) << "pad 2";
    remove_keyboard_handler();
    std::fclose(gs->level_file);
    std::fclose(gs->prim_file);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
