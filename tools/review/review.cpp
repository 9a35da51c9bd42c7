// review <data dir> <output dir> [play screen picture]
// review --bonus-squares <output dir>
// Renders the data files in <data dir> as PNG pictures into <output dir>, drawn by the game's own
// routines on the headless machine: every level of level.dat as a well, the regions of prim.pic,
// the background of fone.dat, and the composed play screen during and at the end of a match. With
// --bonus-squares, the eight bonus squares of the game's cell art, one picture each, as the
// README's legend shows them.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/level_record.h"
#include "common/video_services.h"
#include "common/well_cell.h"
#include "game/rules/background.h"
#include "game/rules/counters.h"
#include "game/rules/game_state.h"
#include "game/rules/indicators.h"
#include "game/rules/level_loader.h"
#include "game/rules/pictures.h"
#include "game/rules/random.h"
#include "game/rules/spawn.h"
#include "game/rules/well_grid.h"
#include "platform/video/frame.h"
#include "platform/headless/headless_backend.h"
#include "platform/video/screenshot.h"

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> xrgb;

    Image(int w, int h, uint32_t fill) : width(w), height(h), xrgb(static_cast<size_t>(w) * h, fill) {}
};

// A part of the picture the monitor shows now.
void copy_from_screen(Image& image, int x, int y, int width, int height, int to_x, int to_y)
{
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine(), machine().input.now_ns(), frame.data());
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            image.xrgb[static_cast<size_t>(to_y + j) * image.width + to_x + i] = frame[(y + j) * FRAME_WIDTH + x + i];
        }
    }
}

Image screen_part(int x, int y, int width, int height)
{
    Image image(width, height, 0);
    copy_from_screen(image, x, y, width, height, 0, 0);
    return image;
}

bool save(const Image& image, const std::string& path)
{
    if (!write_png(path, image.xrgb.data(), image.width, image.height)) {
        std::fprintf(stderr, "review: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The "indefinite" squares show with the level editor's question mark.
void draw_level_cell(int32_t origin, int column, int row, uint8_t value)
{
    draw_cell_picture(origin, column, row, 0);
    draw_cell_picture(origin, column, row, value);
}

struct Session {
    std::string data_dir;
    std::unique_ptr<GameState> gs = std::make_unique<GameState>();

    std::string path(const char* name) const { return data_dir + "/" + name; }
    bool open()
    {
        gs->prim_file = std::fopen(path("prim.pic").c_str(), "rb");
        gs->level_file = std::fopen(path("level.dat").c_str(), "rb");
        if (std::FILE* font = std::fopen(path("font.dat").c_str(), "rb")) {
            static_cast<void>(std::fread(gs->glyph_buffer.data(), 1, gs->glyph_buffer.size(), font));
            std::fclose(font);
        }
        if (gs->prim_file == nullptr || gs->level_file == nullptr) {
            std::fprintf(stderr, "review: %s needs prim.pic and level.dat\n", data_dir.c_str());
            return false;
        }
        seed_random(*gs, 1994);
        return true;
    }
    ~Session()
    {
        for (std::FILE* file : {gs->prim_file, gs->level_file}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
    }
    int level_count() const { return ::level_count(gs->level_file); }
};

void clear_graphics() { set_video_mode(MODE_GRAPHICS); }

// Every level as its well with frame and goal line, its number and speed underneath, eight a row.
bool render_levels(Session& session, const std::string& out)
{
    constexpr int TILE_WIDTH = 184;
    constexpr int TILE_HEIGHT = 372;
    constexpr int PER_ROW = 8;
    const int count = session.level_count();
    const int rows = (count + PER_ROW - 1) / PER_ROW;
    Image sheet(TILE_WIDTH * std::min(count, PER_ROW), TILE_HEIGHT * std::max(rows, 1), 0);
    GameState& gs = *session.gs;
    for (int k = 0; k < count; ++k) {
        clear_graphics();
        std::array<uint8_t, LEVEL_RECORD_SIZE> record{};
        std::fseek(gs.level_file, static_cast<long>(k) * LEVEL_RECORD_SIZE, SEEK_SET);
        static_cast<void>(std::fread(record.data(), 1, record.size(), gs.level_file));
        for (int r = 0; r < LEVEL_ROWS; ++r) {
            for (int c = 0; c < LEVEL_COLUMNS; ++c) {
                draw_level_cell(WELL_ORIGINS[0], c, well_row_of_record_row(r), record[level_cell_index(r, c)]);
            }
        }
        gs.players = {};
        draw_well_frame(gs, 0);
        draw_goal_line(gs, 0);
        // The number and the speed as the play screen shows them, then moved under the well.
        load_digit_pictures(gs.prim_file, gs.picture_buffer.data());
        draw_level_number(gs, k);
        gs.fall_ticks = {static_cast<int8_t>(record[LEVEL_FALL_TICKS_OFFSET]), 0};
        draw_speed(gs);
        const int x = (k % PER_ROW) * TILE_WIDTH;
        const int y = (k / PER_ROW) * TILE_HEIGHT;
        copy_from_screen(sheet, 8, 0, 176, 343, x + 4, y + 4);
        copy_from_screen(sheet, 352, 13, 32, 16, x + 12, y + 350);
        copy_from_screen(sheet, 272, 174, 8, 14, x + 164, y + 351);
    }
    return save(sheet, out + "/levels.png");
}

bool render_prim(Session& session, const std::string& out)
{
    constexpr std::array<const char*, 5> NAMES = {"prim-digits", "prim-centre", "prim-level-panel",
                                                  "prim-score-panel", "prim-end"};
    bool ok = true;
    for (size_t i = 0; i < PRIM_REGIONS.size(); ++i) {
        clear_graphics();
        PictureRegion region = PRIM_REGIONS[i];
        region.screen_offset = 0;
        region.second_screen_offset = NO_SCREEN_OFFSET;
        blit_picture(session.gs->prim_file, session.gs->picture_buffer.data(), region);
        ok &= save(screen_part(0, 0, region.columns * 8, region.lines), out + "/" + NAMES[i] + ".png");
    }
    return ok;
}

void draw_piece(GameState& gs, int player, uint8_t shape, int rotation, int column, int row)
{
    for (const CellOffset& cell : SHAPE_CELLS[shape][rotation]) {
        draw_cell(gs, player, column + cell.column, row + cell.row, SHAPE_COLOURS[shape]);
    }
}

// A match in play on the third level: the screen furniture in the order of a level start, both
// wells filled from the level, then a few moves' worth of pieces, bombs and points.
void compose_play_screen(Session& session)
{
    GameState& gs = *session.gs;
    load_background(session.path("fone.dat").c_str());
    constexpr int LEVEL = 2;
    std::snprintf(gs.players[0].name, sizeof gs.players[0].name, "%s", "ALICE");
    std::snprintf(gs.players[1].name, sizeof gs.players[1].name, "%s", "BORIS");
    draw_well_frame(gs, 0);
    draw_well_frame(gs, 1);
    load_level(gs, LEVEL);
    blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(PrimRegion::CENTRE_PICTURE));
    blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(PrimRegion::LEVEL_PANEL));
    blit_picture(gs.prim_file, gs.picture_buffer.data(), prim_region(PrimRegion::SCORE_PANEL));
    load_digit_pictures(gs.prim_file, gs.picture_buffer.data());
    draw_level_number(gs, LEVEL);
    draw_scores(gs, 1385, 960);
    gs.fall_ticks = {4, 6};
    draw_speed(gs);
    // The left player has just removed three rows; the right one is a few pieces in.
    for (int row = 17; row < 21; ++row) {
        for (int column = 2; column < 7; ++column) {
            draw_cell(gs, 0, column, row, 0);
        }
    }
    draw_piece(gs, 1, SHAPE_J, 1, 5, 16);
    draw_piece(gs, 1, SHAPE_T, 0, 4, 5);
    draw_bomb(gs, 0, 3, 9);
    gs.bombs = {4, 0};
    draw_bomb_reserve(gs, 0);
    draw_bomb_reserve(gs, 1);
    draw_preview(gs, SHAPE_S);
    draw_goal_line(gs, 0);
    draw_goal_line(gs, 1);
}

bool render_screens(Session& session, const std::string& out, const std::string& extra)
{
    bool ok = true;
    clear_graphics();
    load_background(session.path("fone.dat").c_str());
    ok &= save(screen_part(0, 0, 640, 350), out + "/fone.png");

    compose_play_screen(session);
    const Image play = screen_part(0, 0, 640, 350);
    ok &= save(play, out + "/play-screen.png");
    if (!extra.empty()) {
        ok &= save(play, extra);
    }
    blit_picture(session.gs->prim_file, session.gs->picture_buffer.data(), prim_region(PrimRegion::END_PICTURE));
    ok &= save(screen_part(0, 0, 640, 350), out + "/end-screen.png");
    return ok;
}

// By kind, from BONUS_CUT_ROW on.
constexpr const char* BONUS_NAMES[BONUS_KIND_COUNT] = {"cut-row", "accelerator", "three-bombs", "horns",
                                                        "lottery", "to-start",    "barter",      "xerox"};

// A cell three times as wide and four times as tall: near the 1 : 1.37 of an EGA pixel on a 4:3
// monitor, and sharp.
bool render_bonus_squares(const std::string& out)
{
    constexpr int WIDE = 3;
    constexpr int TALL = 4;
    bool ok = true;
    for (int kind = 0; kind < BONUS_KIND_COUNT; ++kind) {
        clear_graphics();
        draw_level_cell(0, 0, 0, static_cast<uint8_t>(BONUS_FIRST + kind));
        const Image cell = screen_part(0, 0, CELL_WIDTH, CELL_HEIGHT);
        Image large(CELL_WIDTH * WIDE, CELL_HEIGHT * TALL, 0);
        for (int y = 0; y < large.height; ++y) {
            for (int x = 0; x < large.width; ++x) {
                large.xrgb[size_t(y) * large.width + x] = cell.xrgb[size_t(y / TALL) * cell.width + x / WIDE];
            }
        }
        ok &= save(large, out + "/bonus-" + BONUS_NAMES[kind] + ".png");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--bonus-squares") {
        HeadlessBackend backend;
        boot_machine(backend);
        return render_bonus_squares(argv[2]) ? 0 : 1;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: review <data dir> <output dir> [play screen picture]\n"
                             "       review --bonus-squares <output dir>\n");
        return 2;
    }
    HeadlessBackend backend;
    boot_machine(backend);
    Session session{argv[1]};
    if (!session.open()) {
        return 1;
    }
    const bool ok = render_levels(session, argv[2]) && render_prim(session, argv[2]) &&
                    render_screens(session, argv[2], argc == 4 ? argv[3] : "");
    return ok ? 0 : 1;
}
