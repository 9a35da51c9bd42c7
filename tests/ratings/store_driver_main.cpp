// rating_store_driver ENTRY RATING RATING: stores a player's result into entry ENTRY of ratings.dat
// in the current directory over and over, as a rated match's end does, alternating between the two
// ratings, and writes "s" to standard output after every store. Before each store it looks at its
// entry: another program storing into another entry at the same time must never have written an
// older rating back over it. When one did, it writes "L" (an update lost) and ends. The crash test
// kills it at random moments.
#include <unistd.h>

#include <cstdlib>

#include "game/ratings/rating_file.h"
#include "game/ratings/run_ratings.h"
#include "platform/headless/headless_backend.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        return 2;
    }
    HeadlessBackend backend;
    boot_machine(backend);
    PlayerRecord record;
    record.entry_index = static_cast<int16_t>(std::atoi(argv[1]));
    const int16_t ratings[2] = {static_cast<int16_t>(std::atoi(argv[2])), static_cast<int16_t>(std::atoi(argv[3]))};
    for (int store = 0;; ++store) {
        if (store > 0) {
            RatingList list;
            if (load_rating_list(RATINGS_FILE, list) && record.entry_index < list.entry_count &&
                entry_rating(list, record.entry_index) != record.rating) {
                return ::write(STDOUT_FILENO, "L", 1) == 1 ? 3 : 1;
            }
        }
        record.rating = ratings[store % 2];
        if (run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE) != RATINGS_DONE) {
            return 1;
        }
        if (::write(STDOUT_FILENO, "s", 1) != 1) {
            return 1;
        }
    }
}
