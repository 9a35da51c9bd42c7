/*
 * Puts together what the server rates matches with, or returns null with the reason in error. The
 * checker and its data files are tested before the store is opened, so that a bad setup shows at
 * the start and not at the first rated match.
 */
#include "server/rated/rated_play.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

uint64_t steady_ms()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool holds_data(const fs::path& directory)
{
    std::error_code error;
    for (const char* file : CHECKED_DATA_FILES) {
        if (!fs::is_regular_file(directory / file, error)) {
            return false;
        }
    }
    return true;
}

bool is_postgres(const std::string& database)
{
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

}  // namespace

std::unique_ptr<RatedPlay> open_rated_play(const std::string& database, const std::string& game_data,
                                           const fs::path& program_file, const fs::path& data_from_program,
                                           std::string& error)
{
    const fs::path checker = program_file.parent_path() / "pairfall-check";
    if (::access(checker.c_str(), X_OK) != 0) {
        error = "cannot run " + checker.string() + ", which checks rated matches";
        return nullptr;
    }
    fs::path data = game_data;
    if (data.empty()) {
        const fs::path installed = program_file.parent_path() / data_from_program;
        // An installed directory that lacks even one of the files is passed over whole. The loop
        // below then tests whichever directory was chosen and names the first file missing there.
        data = holds_data(installed) ? installed : fs::current_path();
    }
    for (const char* file : CHECKED_DATA_FILES) {
        std::error_code failed;
        if (!fs::is_regular_file(data / file, failed)) {
            error = "Can't open file " + (data / file).string();
            return nullptr;
        }
    }
    auto play = std::make_unique<RatedPlay>();
    play->store = open_rating_store(database, error);
    if (play->store == nullptr) {
        error = "cannot use the database: " + error;
        return nullptr;
    }
    // A database at /srv/game/ratings.db gives /srv/game/disputed; a bare ratings.db has an empty
    // parent and gives disputed in the current directory.
    const fs::path kept = is_postgres(database) ? fs::path("disputed") : fs::path(database).parent_path() / "disputed";
    play->desk = std::make_unique<RatingDesk>(*play->store, checker, fs::absolute(data), fs::absolute(kept));
    // The worker's thread uses the desk and the store by reference. RatedPlay declares the worker
    // last, so it is destroyed first and joins its thread while both still exist.
    play->worker = std::make_unique<RatingWorker>(*play->desk, *play->store, steady_ms);
    return play;
}
