// The end-to-end tests' way to the rating list without the menu: one player choice in a window, as
// a rated match begins, in the current directory. The outcome goes into the log named on the
// command line: "added INDEX RATING", "chosen INDEX RATING" or "left".
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/ratings/rating_file.h"
#include "game/ratings/run_ratings.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// A player added to the list makes it longer.
uintmax_t entries_in_file()
{
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(RATINGS_FILE, error);
    return error ? 0 : bytes / RATING_ENTRY_SIZE;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    SdlBackend backend("rating list");
    boot_machine(backend);
    std::string outcome = "left";
    try {
        PlayerRecord record;
        const uintmax_t entries_before = entries_in_file();
        const int8_t result = run_ratings(record, RatingsMode::CHOOSE_PLAYER, "    LEFT PLAYER  ", RATINGS_FILE);
        if (result == RATINGS_DONE) {
            const bool added = entries_in_file() != entries_before;
            outcome = std::string(added ? "added " : "chosen ") + std::to_string(record.entry_index) +
                      " " + std::to_string(record.rating);
        }
    } catch (const ProgramEnd&) {
        outcome = "ended";
    }
    if (std::FILE* log = std::fopen(argv[1], "w")) {
        std::fprintf(log, "%s\n", outcome.c_str());
        std::fclose(log);
    }
    return 0;
}
