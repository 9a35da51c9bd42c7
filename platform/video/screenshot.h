#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

// PNG files of pictures: for tests (golden screenshots) and for our review tools.
bool write_png(const std::string& path, const uint32_t* xrgb, int width, int height);
// What the monitor shows now.
bool write_screenshot(const std::string& path, const Machine& machine, uint64_t elapsed_ns);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> xrgb;
};
// Reads any PNG into 0x00RRGGBB words; false when the file is missing or not a PNG.
bool read_png(const std::string& path, Picture& picture);
