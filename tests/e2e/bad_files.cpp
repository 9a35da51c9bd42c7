/*
 * Sets up play directories with damaged files or a full disk, runs a program in them and judges
 * how it went. play_directory() copies the bundled files, spoil() or FullDisk then changes the
 * directory, and start_program() runs the program there with its standard error going to a file
 * that ended_well() reads back. FullDisk measures the files it finds, so they must be in place
 * before it is built. level_shown() judges by screenshots and relies on the window size that
 * open_window() sets.
 */
#include "bad_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

namespace bad_files {

namespace fs = std::filesystem;

namespace {

constexpr size_t RANDOM_FILE_BYTES = 1 << 20;
constexpr uintmax_t PAGE_BYTES = 4096;
// Under the file-size limit no file grows past this; every data file is larger.
constexpr int FILE_SIZE_LIMIT = 16;
constexpr int LEVEL_LIMIT_S = 30;
// Indexed by the value of Fault, so the order must follow the enumeration.
constexpr const char* FAULT_NAMES[] = {"Missing", "Empty", "OneByteShort", "OneByteLong", "RandomMiB", "Directory"};

}  // namespace

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    // A file that cannot be opened reads as empty.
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
    // Read before the file is removed: the cut and the lengthened file are made from these bytes.
    std::vector<uint8_t> bytes = read_bytes(file);
    fs::remove(file);
    switch (fault) {
    case Fault::MISSING:
        return;
    case Fault::EMPTY:
        bytes.clear();
        break;
    case Fault::ONE_SHORT:
        // Needs a file of at least one byte.
        bytes.pop_back();
        break;
    case Fault::ONE_LONG:
        bytes.push_back(0xC7);
        break;
    case Fault::RANDOM: {
        // The seed comes from the file's name without its directory, so the bytes do not depend on
        // where the case plays.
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

std::map<std::string, Entry> directory_contents(const fs::path& directory, std::string_view passed_over)
{
    std::map<std::string, Entry> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename() == passed_over) {
            continue;
        }
        // symlink_status() describes a link itself, while is_regular_file() follows it: a link to
        // a file is listed as a link, with the bytes of its target.
        const fs::file_status status = entry.symlink_status();
        contents[entry.path().filename().string()] = {
            status.type(), status.permissions(), entry.is_regular_file() ? read_bytes(entry.path()) : std::vector<uint8_t>{}};
    }
    return contents;
}

fs::path play_directory(const std::string& name, const std::vector<std::string>& files)
{
    const fs::path directory = fs::path(::testing::TempDir()) / name;
    // An earlier run that was cut short may have left its tmpfs mounted here, and a mount point
    // cannot be removed. Where nothing is mounted the call just fails, which does no harm.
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

// The files are moved aside, a tmpfs is mounted on an empty directory in their place, and they are
// copied back. If the mount fails, the same copies land in the plain directory and mounted_ stays
// false, which tells start_program() to set the file-size limit.
FullDisk::FullDisk(const fs::path& play) : play_(play)
{
    // A tmpfs of exactly the pages its files take: their copies fill it.
    const fs::path aside = play.string() + ".files";
    fs::remove_all(aside);
    fs::rename(play, aside);
    fs::create_directory(play);
    uintmax_t pages = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(aside)) {
        // Rounded up to whole pages for each file, as tmpfs stores them: files of 1 and 5000 bytes
        // take 1 + 2 pages, so the size is 12288.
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
    // MNT_DETACH takes the mount away even while a process still has a file open in it.
    if (mounted_) {
        ::umount2(play_.c_str(), MNT_DETACH);
    }
}

std::unique_ptr<e2e::Program> start_program(const e2e::VirtualDisplay& display, const std::string& binary,
                                            const std::vector<std::string>& arguments, const fs::path& play,
                                            const FullDisk* full_disk)
{
    const std::string log = error_log(play).string();
    if (full_disk == nullptr || full_disk->mounted()) {
        return std::make_unique<e2e::Program>(display, binary, arguments, play.string(), e2e::Environment{}, log);
    }
    // prlimit sets the limit and then becomes the program by exec, so the process that Program
    // waits for and stops is the program itself. The "--" keeps the program's own options from
    // being read as prlimit's.
    std::vector<std::string> limited = {"--fsize=" + std::to_string(FILE_SIZE_LIMIT), "--", binary};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    return std::make_unique<e2e::Program>(display, "prlimit", limited, play.string(), e2e::Environment{}, log);
}

// Beside the play directory, not in it: the log stays out of directory_contents() and takes no
// room on the full disk.
fs::path error_log(const fs::path& play) { return play.string() + ".stderr"; }

bool ended_well(int status, const fs::path& play)
{
    if (status != 0) {
        const std::vector<uint8_t> bytes = read_bytes(error_log(play));
        std::printf("the program ended with status %d; its standard error:\n%s", status,
                    std::string(bytes.begin(), bytes.end()).c_str());
    }
    return status == 0;
}

void make_read_only(const fs::path& file)
{
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

std::string open_window(const e2e::VirtualDisplay& display, const std::string& title)
{
    const std::string window = e2e::find_window(display, title);
    if (window.empty() || !e2e::resize_window(display, window, WINDOW_WIDTH, WINDOW_HEIGHT) ||
        !e2e::focus_window(display, window)) {
        return "";
    }
    return window;
}

namespace {

bool shows_well_frame(const Picture& picture)
{
    if (picture.width != WINDOW_WIDTH || picture.height != WINDOW_HEIGHT) {
        return false;
    }
    // The frame's place on a 640 x 350 screen scaled to the window, fractions cut off: x 16, y 54,
    // 16 wide and 822 high.
    const e2e::Region frame = {8 * WINDOW_WIDTH / 640, 20 * WINDOW_HEIGHT / 350, 8 * WINDOW_WIDTH / 640,
                               300 * WINDOW_HEIGHT / 350};
    int blue = 0;
    for (int y = frame.y; y < frame.y + frame.height; ++y) {
        for (int x = frame.x; x < frame.x + frame.width; ++x) {
            const uint32_t rgb = e2e::pixel(picture, x, y);
            const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            // Blue has to lead both other colours by more than 48, which black, grey and magenta
            // do not.
            blue += b > r + 48 && b > g + 48;
        }
    }
    // Every other pixel is a dot; scaling blends them with the black between.
    return blue > frame.width * frame.height / 4;
}

}  // namespace

bool level_shown(const e2e::VirtualDisplay& display, const std::string& window, const fs::path& capture_path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(LEVEL_LIMIT_S);
    while (std::chrono::steady_clock::now() < deadline) {
        Picture picture;
        // A capture that fails counts as no level yet, and the next round tries again.
        if (e2e::capture_window(display, window, capture_path.string(), picture) && shows_well_frame(picture)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace bad_files
