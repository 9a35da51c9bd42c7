// Stores a player's result into ratings.dat in the current directory over and over, as a rated
// match's end does, alternating between two ratings, and writes one byte to standard output after
// every store. The crash test kills it at random moments.
#include <unistd.h>

#include "game/ratings/rating_file.h"
#include "platform/headless/headless_backend.h"

int main()
{
    HeadlessBackend backend;
    boot_machine(backend);
    PlayerRecord record;
    record.entry_index = 1;
    for (int store = 0;; ++store) {
        record.rating = store % 2 == 0 ? 1111 : 2222;
        if (run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE) != RATINGS_DONE) {
            return 1;
        }
        if (::write(STDOUT_FILENO, "s", 1) != 1) {
            return 1;
        }
    }
}
