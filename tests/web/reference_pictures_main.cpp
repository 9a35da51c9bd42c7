// The pictures that the browser tests compare the page's canvas with: the moments they reach, as
// the headless machine shows them after the same keys and clicks from the same data files.
//
//   web_reference_pictures DIRECTORY
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "editor/editor_menu.h"
#include "editor/editor_startup.h"
#include "editor/editor_state.h"
#include "game/match/main_menu.h"
#include "game/match/match_state.h"
#include "game/match/startup.h"
#include "game/rules/background.h"
#include "game/rules/game_state.h"
#include "game/rules/pictures.h"
#include "platform/video/frame.h"
#include "platform/headless/headless_backend.h"
#include "platform/video/screenshot.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t KEY_Q = 0x14, KEY_A = 0x04, KEY_W = 0x1A, KEY_D = 0x07, KEY_S = 0x16;
constexpr uint16_t KEY_ENTER = 0x28, KEY_DOWN = 0x51, KEY_UP = 0x52;

// One scripted step: a key tapped, or the mouse moved there with these buttons held.
struct Step {
    uint16_t key = 0;
    int x = -1, y = -1;
    uint8_t buttons = 0;
};

// Runs a program headless in the directory play through the steps, three ticks apart, and writes
// what the monitor shows two ticks after the last.
bool write_after(const fs::path& file, const fs::path& play, bool mouse, const std::vector<Step>& steps,
                 const std::function<void()>& program)
{
    const fs::path previous = fs::current_path();
    fs::current_path(play);
    HeadlessBackend::Options options;
    options.mouse_present = mouse;
    HeadlessBackend backend(options);
    boot_machine(backend);
    uint32_t tick = 2;
    for (const Step& step : steps) {
        if (step.key != 0) {
            backend.key_tap(tick, step.key);
        } else {
            backend.mouse_move(tick, step.x, step.y);
            backend.mouse_buttons(tick, step.buttons);
        }
        tick += 3;
    }
    bool written = false;
    backend.observe([&](HeadlessBackend& b) {
        if (!written && b.ticks() == tick) {
            written = write_screenshot(file.string(), machine(), b.elapsed_ns());
        }
    });
    backend.close_window(tick + 1);
    try {
        program();
    } catch (const ProgramEnd&) {
    }
    fs::current_path(previous);
    return written;
}

std::vector<Step> keys(std::initializer_list<uint16_t> list)
{
    std::vector<Step> steps;
    for (uint16_t key : list) {
        steps.push_back({key});
    }
    return steps;
}

void run_game()
{
    auto gs = std::make_unique<GameState>();
    MatchState ms;
    if (start_up(*gs)) {
        main_menu(*gs, ms);
    }
    std::fclose(gs->level_file);
    std::fclose(gs->prim_file);
}

void run_editor()
{
    auto state = std::make_unique<EditorState>();
    if (start_editor(*state)) {
        editor_menu(*state);
    }
}

// The background with the panels on it, and one more picture of prim.pic where there is one.
bool write_furniture(const fs::path& file, const fs::path& data, const PrimRegion* extra)
{
    HeadlessBackend backend;
    boot_machine(backend);
    load_background((data / "fone.dat").c_str());
    std::FILE* prim = std::fopen((data / "prim.pic").c_str(), "rb");
    if (prim == nullptr) {
        return false;
    }
    std::vector<uint8_t> buffer(PICTURE_BUFFER_SIZE);
    for (PrimRegion region : {PrimRegion::CENTRE_PICTURE, PrimRegion::LEVEL_PANEL, PrimRegion::SCORE_PANEL}) {
        blit_picture(prim, buffer.data(), prim_region(region));
    }
    if (extra != nullptr) {
        blit_picture(prim, buffer.data(), prim_region(*extra));
    }
    std::fclose(prim);
    return write_screenshot(file.string(), machine(), backend.elapsed_ns());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_reference_pictures DIRECTORY\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    const fs::path data = PAIRFALL_DATA_DIR;
    const fs::path play = out / "play";
    fs::create_directories(play);
    for (const char* name : {"font.dat", "prim.pic", "fone.dat", "level.dat"}) {
        fs::copy_file(data / name, play / name, fs::copy_options::overwrite_existing);
    }
    const PrimRegion end_picture = PrimRegion::END_PICTURE;
    const bool all =
        write_after(out / "menu.png", play, false, {}, run_game) &&
        write_after(out / "sound-on.png", play, false, keys({KEY_DOWN, KEY_ENTER}), run_game) &&
        // SOUND on and off, SIGHT on, START GAME, the keys with a refused second "a".
        write_after(out / "key-definition.png", play, false,
                    keys({KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_UP, KEY_ENTER, KEY_Q,
                          KEY_A, KEY_W, KEY_A, KEY_D, KEY_S}),
                    run_game) &&
        write_after(out / "menu-after-match.png", play, false, keys({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_UP}),
                    run_game) &&
        write_furniture(out / "play-screen.png", data, nullptr) &&
        write_furniture(out / "end-picture.png", data, &end_picture) &&
        write_after(out / "editor-menu.png", play, true, {}, run_editor) &&
        write_after(out / "editor-level.png", play, true, keys({KEY_ENTER, KEY_ENTER}), run_editor);
    fs::remove_all(play);
    if (!all) {
        std::fprintf(stderr, "web_reference_pictures: a picture could not be made in %s\n", out.c_str());
        return 1;
    }
    return 0;
}
