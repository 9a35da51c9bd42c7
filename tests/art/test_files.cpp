/*
 * Hands out temporary paths and moves whole files to and from byte vectors, in binary so that no
 * byte changes on the way.
 */
#include "tests/art/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

std::string temp_path(const std::string& name)
{
    // The process id keeps tests running side by side apart, the counter the calls within one
    // process.
    static int serial = 0;
    return testing::TempDir() + "art_" + std::to_string(getpid()) + "_" + std::to_string(serial++) + "_" + name;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
