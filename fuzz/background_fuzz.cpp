// fone.dat through load_background: the run-length code decoded straight onto the screen, chunk by
// chunk, stopping wherever the data ends.
#include <cstdint>

#include "fuzz_files.h"
#include "game/rules/background.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_private_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_file("fone.dat", data, size);
    HeadlessBackend backend;
    boot_machine(backend);
    load_background("fone.dat");
    return 0;
}
