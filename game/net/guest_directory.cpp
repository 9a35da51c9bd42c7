#include "game/net/guest_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "game/replay/recorder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* LEVEL_FILE = "level.dat";
constexpr const char* RATING_FILE = "ratings.dat";
// The files a side plays with of its own: its pictures and its font.
constexpr const char* OWN_FILES[] = {"prim.pic", "fone.dat", "font.dat"};

}  // namespace

GuestDirectory::GuestDirectory(const std::vector<FileMessage>& files, std::string kept_as)
    : own_(fs::current_path()), kept_as_(std::move(kept_as))
{
    std::string pattern = (fs::temp_directory_path() / "pairfall-guest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return;
    }
    path_ = pattern;
    for (const FileMessage& file : files) {
        std::ofstream out(path_ / (file.kind == FileKind::LEVELS ? LEVEL_FILE : RATING_FILE), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
    }
    for (const char* name : OWN_FILES) {
        std::error_code ignored;
        fs::create_symlink(own_ / name, path_ / name, ignored);
    }
    ready_ = chdir(path_.c_str()) == 0;
}

GuestDirectory::~GuestDirectory()
{
    if (path_.empty() || chdir(own_.c_str()) != 0) {
        return;
    }
    std::error_code ignored;
    if (fs::exists(path_ / Recorder::LAST_MATCH_FILE)) {
        fs::copy_file(path_ / Recorder::LAST_MATCH_FILE, own_ / kept_as_, fs::copy_options::overwrite_existing, ignored);
    }
    fs::remove_all(path_, ignored);
}
