#include "bad_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "e2e_harness.h"

namespace bad_files {

namespace fs = std::filesystem;

namespace {

constexpr size_t RANDOM_FILE_BYTES = 1 << 20;
constexpr uintmax_t PAGE_BYTES = 4096;
// Under the file-size limit no file grows past this; every data file is larger.
constexpr int FILE_SIZE_LIMIT = 100;
constexpr const char* FAULT_NAMES[] = {"Missing", "Empty", "OneByteShort", "OneByteLong", "RandomMiB", "Directory"};

}  // namespace

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string fault_name(Fault fault) { return FAULT_NAMES[static_cast<int>(fault)]; }

void spoil(const fs::path& file, Fault fault)
{
    std::vector<uint8_t> bytes = read_bytes(file);
    fs::remove(file);
    switch (fault) {
    case Fault::MISSING:
        return;
    case Fault::EMPTY:
        bytes.clear();
        break;
    case Fault::ONE_SHORT:
        bytes.pop_back();
        break;
    case Fault::ONE_LONG:
        bytes.push_back(0xC7);
        break;
    case Fault::RANDOM: {
        std::mt19937 generator(static_cast<uint32_t>(std::hash<std::string>{}(file.filename().string())));
        bytes.resize(RANDOM_FILE_BYTES);
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(generator());
        }
        break;
    }
    case Fault::DIRECTORY:
        fs::create_directory(file);
        return;
    }
    write_bytes(file, bytes);
}

std::map<std::string, Entry> directory_contents(const fs::path& directory)
{
    std::map<std::string, Entry> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const fs::file_status status = entry.symlink_status();
        contents[entry.path().filename().string()] = {
            status.type(), status.permissions(), entry.is_regular_file() ? read_bytes(entry.path()) : std::vector<uint8_t>{}};
    }
    return contents;
}

fs::path play_directory(const std::string& name, const std::vector<std::string>& files)
{
    const fs::path directory = fs::path(::testing::TempDir()) / name;
    if (fs::exists(directory)) {
        ::umount2(directory.c_str(), MNT_DETACH);
    }
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const std::string& file : files) {
        fs::copy_file(fs::path(PAIRFALL_DATA_DIR) / file, directory / file);
    }
    return directory;
}

FullDisk::FullDisk(const fs::path& play) : play_(play)
{
    // A tmpfs of exactly the pages its files take: their copies fill it.
    const fs::path aside = play.string() + ".files";
    fs::remove_all(aside);
    fs::rename(play, aside);
    fs::create_directory(play);
    uintmax_t pages = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
        pages += (entry.file_size() + PAGE_BYTES - 1) / PAGE_BYTES;
    }
    const std::string options = "size=" + std::to_string(pages * PAGE_BYTES) + ",mode=0755";
    mounted_ = ::mount("tmpfs", play.c_str(), "tmpfs", 0, options.c_str()) == 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
        fs::copy(entry.path(), play / entry.path().filename(), fs::copy_options::copy_symlinks);
        fs::permissions(play / entry.path().filename(), entry.status().permissions());
    }
    fs::remove_all(aside);
}

FullDisk::~FullDisk()
{
    if (mounted_) {
        ::umount2(play_.c_str(), MNT_DETACH);
    }
}

std::vector<std::string> FullDisk::command(const std::string& binary, const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command;
    if (!mounted_) {
        command = {"prlimit", "--fsize=" + std::to_string(FILE_SIZE_LIMIT), "--"};
    }
    command.push_back(binary);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool shows_well_frame(const Picture& picture)
{
    constexpr int width = 1280, height = 960;
    if (picture.width != width || picture.height != height) {
        return false;
    }
    const e2e::Region frame = {8 * width / 640, 20 * height / 350, 8 * width / 640, 300 * height / 350};
    int blue = 0;
    for (int y = frame.y; y < frame.y + frame.height; ++y) {
        for (int x = frame.x; x < frame.x + frame.width; ++x) {
            const uint32_t rgb = e2e::pixel(picture, x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            blue += b > r + 48 && b > g + 48;
        }
    }
    // Every other pixel is a dot; scaling blends them with the black between.
    return blue > frame.width * frame.height / 4;
}

}  // namespace bad_files
