/*
 * Writes the host's files into a scratch directory, links this side's own beside them and then
 * enters it; a failure is printed and left for the caller to find through ready().
 */
#include "game/net/guest_directory.h"

#include <cstdio>

#include "game/net/net_start.h"

namespace {

// The files a side plays with of its own: its pictures and its font.
constexpr const char* OWN_FILES[] = {"prim.pic", "fone.dat", "font.dat"};

}  // namespace

// own_ is read before enter() changes the working directory, so the links and last_match_file()
// keep pointing at the play directory.
GuestDirectory::GuestDirectory(const std::vector<FileMessage>& files, std::string kept_as)
    : own_(std::filesystem::current_path()), kept_as_(std::move(kept_as)), scratch_("guest")
{
    bool ready = scratch_.made();
    for (const FileMessage& file : files) {
        // Any kind but LEVELS goes to RATING_FILE. Once a step fails, && skips all later writes,
        // links and enter().
        ready = ready && scratch_.write(file.kind == FileKind::LEVELS ? LEVEL_FILE : RATING_FILE, file.bytes);
    }
    for (const char* name : OWN_FILES) {
        ready = ready && scratch_.link(own_ / name, name);
    }
    ready_ = ready && scratch_.enter();
    if (!ready_) {
        std::fprintf(stderr, "pairfall: %s\n", scratch_.fault().c_str());
    }
}
