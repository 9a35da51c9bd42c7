#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_harness.h"

// What the bad-input tables of both programs share: files spoilt in the ways a copy from another
// machine, a hand edit or a full disk spoils them, a look at everything a play directory holds,
// and a disk that is full.
namespace bad_files {

std::vector<uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

enum class Fault : uint8_t { MISSING = 0, EMPTY = 1, ONE_SHORT = 2, ONE_LONG = 3, RANDOM = 4, DIRECTORY = 5 };
inline constexpr Fault FAULTS[] = {Fault::MISSING,  Fault::EMPTY,  Fault::ONE_SHORT,
                                   Fault::ONE_LONG, Fault::RANDOM, Fault::DIRECTORY};
// "Missing", "Empty", "OneByteShort", "OneByteLong", "RandomMiB", "Directory".
std::string fault_name(Fault fault);
// The file gone, emptied, cut or lengthened by a byte, replaced by 1 MiB of random bytes (the same
// ones every run) or by a directory.
void spoil(const std::filesystem::path& file, Fault fault);

// Every entry of a directory: what kind it is, its permissions, and a file's bytes.
struct Entry {
    std::filesystem::file_type type;
    std::filesystem::perms permissions;
    std::vector<uint8_t> bytes;
    bool operator==(const Entry&) const = default;
};
// Every entry but passed_over: the game adds its configuration file where it is missing.
std::map<std::string, Entry> directory_contents(const std::filesystem::path& directory,
                                                std::string_view passed_over = {});

// A fresh play directory of the case's own holding these bundled data files.
std::filesystem::path play_directory(const std::string& name, const std::vector<std::string>& files);

// The play directory on a file system of its own that its files fill, so that writing anything more
// finds the disk full, for as long as the object lives. Where this machine allows no mount, the
// programs run under a file-size limit instead, which makes their writes fail part-way alike:
// start them through start_program().
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& play);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path play_;
    bool mounted_ = false;
};

// A program in the play directory, under the full disk's file-size limit where it has one; its
// standard error goes to error_log(play).
std::unique_ptr<e2e::Program> start_program(const e2e::VirtualDisplay& display, const std::string& binary,
                                            const std::vector<std::string>& arguments, const std::filesystem::path& play,
                                            const FullDisk* full_disk = nullptr);

std::filesystem::path error_log(const std::filesystem::path& play);
// Whether the program ended as it should, with status 0; otherwise what it wrote on standard error
// goes into the test's output.
bool ended_well(int status, const std::filesystem::path& play);

// Nobody may write it.
void make_read_only(const std::filesystem::path& file);

// The program's window by its title, 1280 x 960 and with the keyboard focus; "" when it did not come.
inline constexpr int WINDOW_WIDTH = 1280;
inline constexpr int WINDOW_HEIGHT = 960;
std::string open_window(const e2e::VirtualDisplay& display, const std::string& title);
// Waits up to half a minute for a level of the game on the screen: the dotted light blue frame left
// of the left well (x 8..15), drawn at every level start, where the background and every text
// screen are black or magenta. Screenshots go to capture_path.
bool level_shown(const e2e::VirtualDisplay& display, const std::string& window, const std::filesystem::path& capture_path);

}  // namespace bad_files
