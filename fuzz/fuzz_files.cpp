/*
 * Gives a fuzzing process a fresh temporary directory as its current one, so that plain file names
 * land there. The path stays in a static because the exit handler takes no arguments. A directory
 * or file that cannot be made aborts the run.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path private_directory;

void remove_private_directory()
{
    // With an error code the removal reports failure without throwing; an exception leaving an
    // exit handler would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(private_directory, ignored);
}

}  // namespace

void enter_private_directory()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pairfall-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    private_directory = pattern;
    std::filesystem::current_path(private_directory);
    std::atexit(remove_private_directory);
}

void write_file(const char* name, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(name, "wb");
    // Closing is checked too, since buffered bytes may fail only when flushed. An empty input
    // passes: zero bytes written equals a size of zero.
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}
