#include "common/play_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/file_replace.h"

namespace fs = std::filesystem;

namespace {

// The level set a player starts with; the read-only files stay in the installed directory.
constexpr const char* PLAYER_LEVEL_FILE = "level.dat";
// Far more than the 99 levels of 241 bytes the editor keeps: a larger file is no level set of ours.
constexpr size_t LEVEL_FILE_LIMIT = 1 << 20;

// Where read_only_data_path looks; empty: the play directory.
fs::path read_only_directory;

bool absolute_variable(const char* value) { return value != nullptr && value[0] == '/'; }

bool copy_level_file(const fs::path& from, const fs::path& to, std::string& error)
{
    std::vector<uint8_t> bytes(LEVEL_FILE_LIMIT + 1);
    std::ifstream in(from, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Only a file read to its end within the limit is copied.
    if (!in.eof() || in.bad()) {
        error = "cannot read " + from.string();
        return false;
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (!replace_file(to.c_str(), bytes.data(), bytes.size())) {
        error = "cannot write " + to.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

fs::path installed_data_directory(const fs::path& program_file)
{
    // Both paths come from the install layout in CMake, the one relative to the other.
    const fs::path directory = (program_file.parent_path() / PAIRFALL_DATA_FROM_PROGRAM).lexically_normal();
    std::error_code failed;
    return fs::is_regular_file(directory / PLAYER_LEVEL_FILE, failed) ? directory : fs::path();
}

fs::path player_directory(const char* xdg_data_home, const char* home)
{
    if (absolute_variable(xdg_data_home)) {
        return fs::path(xdg_data_home) / "pairfall";
    }
    if (absolute_variable(home)) {
        return fs::path(home) / ".local/share/pairfall";
    }
    return {};
}

bool prepare_player_directory(const fs::path& player, const fs::path& installed, std::string& error)
{
    std::error_code failed;
    fs::create_directories(player, failed);
    if (failed) {
        error = failed.message();
        return false;
    }
    if (::access(player.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const fs::path level_file = player / PLAYER_LEVEL_FILE;
    if (fs::exists(fs::symlink_status(level_file, failed))) {
        return true;
    }
    return copy_level_file(installed / PLAYER_LEVEL_FILE, level_file, error);
}

bool enter_play_directory(std::string_view program, bool here)
{
    std::error_code failed;
    const fs::path program_file = fs::read_symlink("/proc/self/exe", failed);
    const fs::path installed = failed ? fs::path() : installed_data_directory(program_file);
    if (here || installed.empty()) {
        return true;
    }
    const fs::path player = player_directory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::string error;
    if (player.empty()) {
        error = "neither XDG_DATA_HOME nor HOME names a directory";
    } else if (prepare_player_directory(player, installed, error) && ::chdir(player.c_str()) != 0) {
        error = std::strerror(errno);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%.*s: cannot use the data directory %s: %s\n", int(program.size()), program.data(),
                     player.empty() ? "for the player's files" : player.c_str(), error.c_str());
        return false;
    }
    read_only_directory = installed;
    return true;
}

std::string read_only_data_path(const char* name)
{
    return read_only_directory.empty() ? std::string(name) : (read_only_directory / name).string();
}
