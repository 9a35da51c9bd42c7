#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch_directory.h"

// A fresh directory for the case, made the current one, since the game opens its files there.
class TempDir {
public:
    TempDir() : scratch_("game")
    {
        if (!scratch_.enter()) {
            std::fprintf(stderr, "%s\n", scratch_.fault().c_str());
            std::abort();
        }
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::FILE* file = std::fopen((path() / name).c_str(), "wb");
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        }
        std::fclose(file);
    }
    std::filesystem::path path() const { return scratch_.path(); }
    // What the directory holds, sorted: a test of a writer sees what it left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    ScratchDirectory scratch_;
};
