// The cost of one picture: the adapter's memory turned into 640 x 350 pixels (render_frame), and
// the whole way to the window (upload, whole-number scaling, filtering, present).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/video/frame.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display.h"

namespace {

// A screen with something on every line, in the mode chosen.
void fill_screen(VideoMode mode)
{
    Video& video = machine().video;
    video.set_mode(static_cast<uint8_t>(mode));
    for (int cell = 0; cell < TextScreen::COLUMNS * TextScreen::ROWS; ++cell) {
        video.text.put(cell % TextScreen::COLUMNS, cell / TextScreen::COLUMNS, static_cast<uint8_t>('A' + cell % 26),
                       static_cast<uint8_t>(cell % 0x100));
    }
    for (uint8_t plane = 0; plane < 4; ++plane) {
        video.planar.select_planes(static_cast<uint8_t>(1 << plane));
        for (int32_t offset = 0; offset < PlanarScreen::PLANE_BYTES; ++offset) {
            video.planar.write(offset, static_cast<uint8_t>(offset * (plane + 3)));
        }
    }
}

class Fixture {
public:
    Fixture() : backend_("frame bench") { boot_machine(backend_); }

private:
    SdlBackend backend_;
};

void BM_render_frame(benchmark::State& state)
{
    static Fixture fixture;
    fill_screen(state.range(0) == 0 ? VideoMode::TEXT : VideoMode::GRAPHICS);
    std::vector<uint32_t> xrgb(FRAME_WIDTH * FRAME_HEIGHT);
    uint64_t ns = 0;
    for (auto _ : state) {
        render_frame(machine(), ns += 16'666'667, xrgb.data());
        benchmark::DoNotOptimize(xrgb.data());
    }
}
BENCHMARK(BM_render_frame)->ArgName("graphics")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_show_frame(benchmark::State& state)
{
    static Fixture fixture;
    static SdlDisplay display("frame bench display");
    fill_screen(state.range(0) == 0 ? VideoMode::TEXT : VideoMode::GRAPHICS);
    uint64_t ns = 0;
    for (auto _ : state) {
        display.redraw();
        display.show(machine(), ns += 16'666'667);
    }
    const Letterbox box = display.window_letterbox();
    state.SetLabel("window " + std::to_string(box.width) + " x " + std::to_string(box.height));
}
// The time of every thread of the process: the X server's connection and a rasteriser's threads too.
BENCHMARK(BM_show_frame)->ArgName("graphics")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
