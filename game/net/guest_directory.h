#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "game/net/messages.h"

// A directory of this side's own for a match it did not host (the guest's, a watcher's), holding
// the host's files beside links to its own pictures and font, so that whatever the match writes (a
// rated match's ratings) never replaces a file of this side's. Made and entered on construction;
// gone, with the working directory back, on destruction, the match's recording (last-match.pfr)
// then kept in the own play directory as kept_as.
class GuestDirectory {
public:
    GuestDirectory(const std::vector<FileMessage>& files, std::string kept_as);
    ~GuestDirectory();
    GuestDirectory(const GuestDirectory&) = delete;
    GuestDirectory& operator=(const GuestDirectory&) = delete;
    bool ready() const { return ready_; }

private:
    std::filesystem::path own_;
    std::filesystem::path path_;
    std::string kept_as_;
    bool ready_ = false;
};
