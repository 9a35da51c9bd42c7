// pairfall.ini as the browser's page reads it (platform/web/ini_reader_page.cpp, built here
// natively): every option, whatever the file holds. The complaints are thrown away.
#include <cstdint>
#include <cstdio>

#include "common/ini_options.h"
#include "fuzz_files.h"

namespace {
std::FILE* complaints = nullptr;
constexpr IniRow ROWS[] = {{"remember_keys", false, ""}, {"pause_label", false, ""}, {"goal_line", true, ""}};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    complaints = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file(INI_FILE_NAME, data, size);
    for (const char* section : {"pairfall", "leveledit"}) {
        if (read_ini_section(INI_FILE_NAME, section, ROWS, "pairfall", complaints).size() != std::size(ROWS)) {
            __builtin_trap();
        }
    }
    return 0;
}
