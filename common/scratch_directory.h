#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// A directory of one run's own, made fresh in the system's temporary directory, for what must never
// reach the player's files: a replay's copy of the play directory, the host's files a network guest
// plays with, a tool's or a test's play directory. Removed whole when it goes, after the working
// directory it was entered from is given back. Each step says whether it worked, and why not in
// fault(), for the one line its user writes.
class ScratchDirectory {
public:
    // Named pairfall-PURPOSE- and a random part.
    explicit ScratchDirectory(std::string_view purpose);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    const std::string& fault() const { return fault_; }

    // Writes a file whole through the crash-safe rewrite.
    bool write(const char* name, std::span<const uint8_t> bytes);
    // Copies an ordinary file in.
    bool copy_in(const std::filesystem::path& from, const char* name);
    // A symbolic link to a file outside: read where it is, never copied.
    bool link(const std::filesystem::path& target, const char* name);
    // Makes it the working directory; the one before is entered again when it goes.
    bool enter();

private:
    bool failed(std::string fault);

    std::filesystem::path path_;
    std::filesystem::path entered_from_;
    std::string fault_;
};
