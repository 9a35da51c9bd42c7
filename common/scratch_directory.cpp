/*
 * Keeps a temporary directory for the life of one object. path_ is set only once mkdtemp has
 * succeeded, so an empty path_ marks a failed construction, and each later step then returns false
 * and leaves the constructor's reason in fault_. A later failure replaces fault_ but a success
 * does not clear it, so the result of each step is what counts.
 */
#include "common/scratch_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/file_replace.h"

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(std::string_view purpose)
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        failed("no temporary directory: " + error.message());
        return;
    }
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string ending in
    // them.
    std::string pattern = (temporary / ("pairfall-" + std::string(purpose) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        failed("no room in " + temporary.string() + ": " + std::strerror(errno));
        return;
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    if (!entered_from_.empty()) {
        fs::current_path(entered_from_, ignored);
    }
    if (made()) {
        // remove_all deletes a symbolic link itself, not its target, so files brought in by link()
        // survive outside.
        fs::remove_all(path_, ignored);
    }
}

bool ScratchDirectory::failed(std::string fault)
{
    fault_ = std::move(fault);
    return false;
}

bool ScratchDirectory::write(const char* name, std::span<const uint8_t> bytes)
{
    if (!made()) {
        return false;
    }
    if (!replace_file((path_ / name).c_str(), bytes.data(), bytes.size())) {
        return failed(std::string("could not write ") + name + " in " + path_.string());
    }
    return true;
}

bool ScratchDirectory::copy_in(const fs::path& from, const char* name)
{
    if (!made()) {
        return false;
    }
    std::error_code error;
    if (!fs::copy_file(from, path_ / name, error)) {
        return failed(std::string("could not copy ") + name + ": " + error.message());
    }
    return true;
}

bool ScratchDirectory::link(const fs::path& target, const char* name)
{
    if (!made()) {
        return false;
    }
    std::error_code error;
    fs::create_symlink(target, path_ / name, error);
    if (error) {
        return failed(std::string("could not link ") + name + ": " + error.message());
    }
    return true;
}

bool ScratchDirectory::enter()
{
    if (!made()) {
        return false;
    }
    std::error_code error;
    fs::path from = fs::current_path(error);
    if (!error) {
        fs::current_path(path_, error);
    }
    if (error) {
        return failed("could not enter " + path_.string() + ": " + error.message());
    }
    // Only the first call keeps its starting point: on a second one the working directory may
    // already be this one, which is no place to return to.
    if (entered_from_.empty()) {
        entered_from_ = std::move(from);
    }
    return true;
}
