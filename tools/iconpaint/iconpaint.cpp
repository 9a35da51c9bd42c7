// iconpaint <output dir> <game icon name> <editor icon name>
// iconpaint --window-icons <file.cpp>
// Paints the desktop icons of both programs from the well's own cells, drawn by the game's cell
// routine on the headless machine, into <output dir>/<N>x<N>/apps/<name>.png for every size of the
// hicolor theme. Black (the cells' borders and the empty cells) becomes transparent. The second
// form writes the same pictures at the windows' size as a source of the SDL backend
// (platform/sdl/window_icons.h), which sets them on the programs' windows.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/level_record.h"
#include "common/video_services.h"
#include "common/well_cell.h"
#include "platform/video/frame.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/window_icons.h"

namespace {

// Five cells across and four down: 80 x 56 pixels, which the monitor shows as a square (its
// pixels are 350 / 480 as wide as they are tall).
constexpr int ICON_COLUMNS = 5;
constexpr int ICON_ROWS = 4;
using IconCells = std::array<std::array<uint8_t, ICON_COLUMNS>, ICON_ROWS>;

// A T piece falling onto a bottom row with a bonus square in it.
constexpr IconCells GAME_ICON = {{
    {0, 0, 13, 0, 0},
    {0, 13, 13, 13, 0},
    {10, 0, 0, 0, 14},
    {10, 9, BONUS_THREE_BOMBS, 12, 14},
}};
// The editor's palette of colours above its "indefinite" square and a half-made level.
constexpr IconCells EDITOR_ICON = {{
    {9, 10, 13, 14, 15},
    {0, 0, BONUS_INDEFINITE, 0, 0},
    {11, 0, 0, 0, 12},
    {11, 11, 2, 12, 12},
}};

constexpr int HICOLOR_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

constexpr int SOURCE_WIDTH = ICON_COLUMNS * CELL_WIDTH;
constexpr int SOURCE_HEIGHT = ICON_ROWS * CELL_HEIGHT;

// The cells as the monitor shows them, one 0x00RRGGBB word a pixel.
std::vector<uint32_t> paint_cells(const IconCells& cells)
{
    set_video_mode(MODE_GRAPHICS);
    for (int row = 0; row < ICON_ROWS; ++row) {
        for (int column = 0; column < ICON_COLUMNS; ++column) {
            draw_cell_picture(0, column, row, cells[row][column]);
        }
    }
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine(), 0, frame.data());
    std::vector<uint32_t> picture;
    for (int y = 0; y < SOURCE_HEIGHT; ++y) {
        picture.insert(picture.end(), frame.begin() + y * FRAME_WIDTH, frame.begin() + y * FRAME_WIDTH + SOURCE_WIDTH);
    }
    return picture;
}

// How much of source pixel i the target pixel t covers, both along one axis of source and target
// lengths: the box filter, which keeps every colour's share at any size.
double coverage(int i, int t, int source, int target)
{
    const double from = double(t) * source / target;
    const double to = double(t + 1) * source / target;
    return std::max(0.0, std::min(to, double(i + 1)) - std::max(from, double(i)));
}

// RGBA, line by line, with the colours weighted by their opacity.
std::vector<uint8_t> scale(const std::vector<uint32_t>& picture, int size)
{
    std::vector<uint8_t> rgba;
    for (int ty = 0; ty < size; ++ty) {
        for (int tx = 0; tx < size; ++tx) {
            std::array<double, 4> sum{};
            double area = 0.0;
            for (int y = ty * SOURCE_HEIGHT / size; y < SOURCE_HEIGHT && y <= (ty + 1) * SOURCE_HEIGHT / size; ++y) {
                for (int x = tx * SOURCE_WIDTH / size; x < SOURCE_WIDTH && x <= (tx + 1) * SOURCE_WIDTH / size; ++x) {
                    const double weight = coverage(x, tx, SOURCE_WIDTH, size) * coverage(y, ty, SOURCE_HEIGHT, size);
                    const uint32_t xrgb = picture[static_cast<size_t>(y) * SOURCE_WIDTH + x];
                    const double opaque = xrgb == 0 ? 0.0 : 1.0;
                    sum[0] += weight * opaque * ((xrgb >> 16) & 0xFF);
                    sum[1] += weight * opaque * ((xrgb >> 8) & 0xFF);
                    sum[2] += weight * opaque * (xrgb & 0xFF);
                    sum[3] += weight * opaque;
                    area += weight;
                }
            }
            for (int channel = 0; channel < 3; ++channel) {
                rgba.push_back(sum[3] > 0.0 ? static_cast<uint8_t>(sum[channel] / sum[3] + 0.5) : 0);
            }
            rgba.push_back(static_cast<uint8_t>(255.0 * sum[3] / area + 0.5));
        }
    }
    return rgba;
}

bool write_rgba_png(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool paint_icon(const std::filesystem::path& out, const std::string& name, const IconCells& cells)
{
    const std::vector<uint32_t> picture = paint_cells(cells);
    for (int size : HICOLOR_SIZES) {
        const std::filesystem::path directory = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code failed;
        std::filesystem::create_directories(directory, failed);
        const std::filesystem::path file = directory / (name + ".png");
        if (failed || !write_rgba_png(file, scale(picture, size), size)) {
            std::fprintf(stderr, "iconpaint: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

void write_bytes(std::FILE* out, const char* name, const std::vector<uint8_t>& rgba)
{
    std::fprintf(out, "constexpr uint8_t %s[] = {", name);
    for (size_t i = 0; i < rgba.size(); ++i) {
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n    " : "", rgba[i]);
    }
    std::fprintf(out, "\n};\n");
}

bool write_window_icons(const char* path)
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "iconpaint: cannot write %s\n", path);
        return false;
    }
    std::fprintf(out, "// Made by iconpaint: the windows' icons, painted from the well's cells.\n"
                      "#include \"platform/sdl/window_icons.h\"\n\nnamespace {\n\n");
    write_bytes(out, "GAME", scale(paint_cells(GAME_ICON), WINDOW_ICON_SIZE));
    write_bytes(out, "EDITOR", scale(paint_cells(EDITOR_ICON), WINDOW_ICON_SIZE));
    std::fprintf(out, "\n}  // namespace\n\nconst std::array<WindowIcon, 2> WINDOW_ICONS = {{\n"
                      "    {\"pairfall\", WINDOW_ICON_SIZE, GAME},\n    {\"leveledit\", WINDOW_ICON_SIZE, EDITOR},\n}};\n");
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool window_icons = argc == 3 && std::string(argv[1]) == "--window-icons";
    if (argc != 4 && !window_icons) {
        std::fprintf(stderr, "usage: iconpaint <output dir> <game icon name> <editor icon name>\n"
                             "       iconpaint --window-icons <file.cpp>\n");
        return 2;
    }
    HeadlessBackend backend;
    boot_machine(backend);
    if (window_icons) {
        return write_window_icons(argv[2]) ? 0 : 1;
    }
    const bool painted = paint_icon(argv[1], argv[2], GAME_ICON) && paint_icon(argv[1], argv[3], EDITOR_ICON);
    return painted ? 0 : 1;
}
