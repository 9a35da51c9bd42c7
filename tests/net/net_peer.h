#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One side of a network match on the headless machine, played by the simulated player: the host
// chooses SIGHT (an unrated match) and START GAME, both define their keys on the definition
// screen, each plays his own well, and after the end picture the host leaves through EXIT. Runs in
// a process of its own (the machine is the process's), in its own play directory.
struct PeerRun {
    int side = 0;   // HOST_SIDE or GUEST_SIDE
    uint16_t port = 0;
    std::filesystem::path directory;
    // The guest's process ends at once at this lockstep tick, as if it were killed; 0 for never.
    uint32_t die_at_tick = 0;
    // The guest's game state goes wrong at this tick (a score changed behind the rules' back), as a
    // fault of the program would make it; 0 for never.
    uint32_t corrupt_at_tick = 0;
    std::string host_address = "127.0.0.1";   // the host listens there, the guest connects there
    // The clock held back to real time, as in the window: stalls are then what a player would see.
    bool real_time = false;
    uint32_t first_tick = 4321;   // the host's clock at its start, which deals the pieces
    uint32_t file_size_limit = 0;   // GuestFate's
    // Through a relay server on host_address at this port instead of directly: the host opens a
    // match there, the guest joins it by code.
    uint16_t server_port = 0;
    uint64_t code = 0;
    // Through the server, a rated match: the host chooses START GAME with SIGHT off, "ada" is the
    // new left player (the host types), "bob" the new right one (the guest types), and both ask the
    // server to rate it (--rated); once the server's answer is shown, Esc.
    bool rated = false;
    // A rated match's forger: his scores are changed after the last comparison of the sides'
    // states, so that he reports an end the match did not reach.
    bool forges_end = false;
    // A rated match: the screen after the lockstep also as a picture in this file (PNG), written
    // each time its characters change; none when empty.
    std::filesystem::path after_picture;
};

// What a side saw, written by the peer's process into its directory and read back by the test.
struct PeerResult {
    bool finished = false;                  // the program ended through EXIT or the other side's end
    std::vector<uint64_t> level_screens;    // the screen's hash as each level was counted
    uint64_t final_state = 0;               // the game state's hash at the end
    uint32_t levels = 0;
    uint32_t ticks = 0;                     // the lockstep clock at the end
    uint64_t longest_stall_ns = 0;
    uint32_t delay_ticks = 0;               // the largest input delay of the match
    uint32_t remote_keys = 0;               // the guest's key presses that reached this machine
    std::string keys;                       // the key table at the end, in hexadecimal
    // A rated match: the text screen shown after the lockstep (the server's list, or its line), as
    // its characters row by row.
    std::string after_screen;
};

// Runs the side to its end; for the child process of a fork.
PeerResult run_peer(const PeerRun& run);
// The side in a child process of its own, its standard output and error in its directory as
// stdout.txt and stderr.txt, its result as result.txt.
pid_t start_peer(const PeerRun& run);
// The code the host of a match through the server wrote on its standard output, waited for up to
// timeout_ms; 0 for none.
uint64_t code_written(const std::filesystem::path& file, int timeout_ms);
void write_result(const std::filesystem::path& file, const PeerResult& result);
bool read_result(const std::filesystem::path& file, PeerResult& result);

// A play directory with the bundled data files.
void make_play_directory(const std::filesystem::path& directory, const std::filesystem::path& data_directory);

// A watcher of the match through the relay server, on the headless machine in a process of its
// own, in its own play directory: joins after_ms after the guest has begun, the delay behind.
struct WatcherRun {
    int after_ms = 0;
    uint16_t delay_s = 1;
    // Its process is stopped (SIGSTOP) stop_at_ms after it began, for stop_ms, as a machine that
    // stalls; 0 for never.
    int stop_at_ms = 0;
    int stop_ms = 0;
    // Its connection to the server is cut once this many packets came on it, as a link that is
    // lost; the watcher makes it again. 0 for never.
    uint32_t cut_after_packets = 0;
    uint16_t server_port = 0;   // the server asked, when another than the match's
};
struct WatcherResult {
    int status = -1;          // the watch's exit status, -1 when it did not end
    std::string said;         // its standard output and standard error
    std::filesystem::path recording;   // the whole watched run, recorded
    bool stopped = false;     // it was stopped while it still watched
};
// Both sides in two processes, each with its standard error in its directory as stderr.txt; false
// when either did not end within timeout_s (both are then killed).
struct MatchRun {
    bool ended = false;
    PeerResult host, guest;
    std::string host_errors, guest_errors;
    std::vector<WatcherResult> watchers;
};
// What may happen to the guest in the middle of the match.
struct GuestFate {
    uint32_t dies_at_tick = 0;
    uint32_t corrupt_at_tick = 0;
    // The guest's process may write no file longer than this, as under a file-size limit; 0 for
    // no limit.
    uint32_t file_size_limit = 0;
    // The guest asks this server for the code, when another than the host's (servers that share
    // their codes send him on).
    uint16_t server_port = 0;
};
MatchRun run_match(const std::filesystem::path& directory, const std::filesystem::path& data_directory, uint16_t port,
                   GuestFate fate, int timeout_s, uint32_t first_tick = 4321);
// The same through a relay server listening on 127.0.0.1 at server_port: the host opens a match,
// and the guest joins by the code that the host writes on its standard output.
MatchRun run_relay_match(const std::filesystem::path& directory, const std::filesystem::path& data_directory,
                         uint16_t server_port, GuestFate fate, int timeout_s, uint32_t first_tick = 4321,
                         const std::vector<WatcherRun>& watchers = {});
// A rated match through the server (PeerRun::rated), in directory/host and directory/guest (a
// secret.dat already there is the player's); the guest forges his end where asked.
MatchRun run_rated_relay_match(const std::filesystem::path& directory, const std::filesystem::path& data_directory,
                               uint16_t server_port, int timeout_s, uint32_t first_tick = 4321,
                               bool guest_forges = false);
