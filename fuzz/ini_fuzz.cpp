// pairfall.ini as both programs read it at start: every option of both sections, whatever the file
// holds. Their complaints are thrown away; the fuzzer's own reports keep standard error.
#include <cstdint>
#include <cstdio>

#include "editor/editor_options.h"
#include "fuzz_files.h"
#include "game/options/options.h"

namespace {
std::FILE* complaints = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    complaints = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file(INI_FILE_NAME, data, size);
    Options game;
    read_game_ini(game, complaints);
    EditorOptions editor;
    read_editor_ini(editor, complaints);
    return 0;
}
