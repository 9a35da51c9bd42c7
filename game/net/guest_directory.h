#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/scratch_directory.h"
#include "game/net/messages.h"

// A directory of this side's own for a match it did not host (the guest's, a watcher's), holding
// the host's files beside links to its own pictures and font, so that whatever the match writes (a
// rated match's ratings) never replaces a file of this side's. Made and entered on construction;
// gone, with the working directory back, on destruction. The match's recording goes to this side's
// own play directory, as kept_as (last_match_file).
class GuestDirectory {
public:
    GuestDirectory(const std::vector<FileMessage>& files, std::string kept_as);
    bool ready() const { return ready_; }
    std::string last_match_file() const { return (own_ / kept_as_).string(); }

private:
    std::filesystem::path own_;
    std::string kept_as_;
    ScratchDirectory scratch_;
    bool ready_ = false;
};
