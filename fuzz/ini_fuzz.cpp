// pairfall.ini as both programs read it at start: every option of both sections, whatever the file
// holds. The complaints go to standard error, which the run throws away.
#include <cstdint>
#include <cstdio>

#include "editor/editor_options.h"
#include "fuzz_files.h"
#include "game/options/options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    std::freopen("/dev/null", "w", stderr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file(INI_FILE_NAME, data, size);
    Options game;
    read_game_ini(game);
    EditorOptions editor;
    read_editor_ini(editor);
    return 0;
}
