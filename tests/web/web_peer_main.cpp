// One side of a match through the relay server for the browser tests, on the headless machine,
// played by the simulated player as the network tests play it: web_peer DIRECTORY SERVER_PORT
// [LEVEL_FILE] [--rated] opens a match on the server at 127.0.0.1 (its code on standard output, as
// the window says it), plays it against whoever joins, and writes what it saw into
// DIRECTORY/result.txt. With --rated the match is rated ("ada" on the left, the other side names
// the right player when the line "the right player's name is asked" comes), and the server's
// answer is also kept as DIRECTORY/after.png, as the screen showed it.
// web_peer --checks RECORDING names the level ends a recording holds, one a line (the moment, the
// level, the state's and the screen's hashes), for a test to compare two sides' recordings.
// web_peer --ratings DATABASE names the players on a server's list, one a line (name, rating).
#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>

#include "game/net/lockstep.h"
#include "game/replay/recording_file.h"
#include "net_peer.h"
#include "server/store/rating_store.h"

namespace fs = std::filesystem;

namespace {

int print_checks(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::variant<Recording, std::string> read = read_recording(bytes);
    if (const auto* fault = std::get_if<std::string>(&read)) {
        std::fprintf(stderr, "web_peer: %s: %s\n", file, fault->c_str());
        return 1;
    }
    for (const LevelCheck& check : std::get<Recording>(read).checks) {
        std::printf("%" PRIu64 " %u %016" PRIx64 " %016" PRIx64 "\n", check.at_ns, unsigned{check.level}, check.state_hash,
                    check.screen_hash);
    }
    return 0;
}

int print_ratings(const char* database)
{
    std::string error;
    const std::unique_ptr<RatingStore> store = open_rating_store(database, error);
    if (store == nullptr) {
        std::fprintf(stderr, "web_peer: %s: %s\n", database, error.c_str());
        return 1;
    }
    for (const ListEntry& entry : store->list(100)) {
        const auto* name = reinterpret_cast<const char*>(entry.name.data());
        std::printf("%.*s %d\n", int(strnlen(name, entry.name.size())), name, int{entry.rating});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--checks") {
        return print_checks(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--ratings") {
        return print_ratings(argv[2]);
    }
    const bool rated = argc > 3 && std::string(argv[argc - 1]) == "--rated";
    argc -= rated ? 1 : 0;
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: web_peer DIRECTORY SERVER_PORT [LEVEL_FILE] [--rated]\n");
        return 2;
    }
    const fs::path directory = fs::absolute(argv[1]);
    make_play_directory(directory, PAIRFALL_DATA_DIR);
    if (argc == 4) {
        fs::copy_file(argv[3], directory / "level.dat", fs::copy_options::overwrite_existing);
    }
    PeerRun run;
    run.side = HOST_SIDE;
    run.directory = directory;
    run.server_port = static_cast<uint16_t>(std::stoi(argv[2]));
    // Held to real time, as the window is, so that a stall is what a player would see.
    run.real_time = true;
    run.rated = rated;
    if (rated) {
        run.after_picture = directory / "after.png";
    }
    const PeerResult result = run_peer(run);
    write_result(directory / "result.txt", result);
    return result.finished ? 0 : 1;
}
