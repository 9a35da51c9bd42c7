#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh path in the test's temporary directory, unique within the run.
std::string temp_path(const std::string& name);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);
