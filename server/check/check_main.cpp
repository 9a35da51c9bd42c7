// pairfall-check: the server's checker of a rated match, run once for each match with its request
// on standard input and its verdict on standard output, so that the relay itself runs no game and
// a replay that misbehaves ends only this process. The argument is the directory of the game's
// read-only data files.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "server/check/rated_check.h"
#include "server/check/relayed_run.h"

namespace {

constexpr size_t MOST_REQUEST_BYTES = 64 + MAX_CHECKED_RECORDING + MAX_CHECKED_LEVELS;

int refuse(const char* line)
{
    std::fprintf(stderr, "pairfall-check: %s\n", line);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return refuse("usage: pairfall-check DATA_DIRECTORY < request > verdict");
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > MOST_REQUEST_BYTES) {
            return refuse("the request is larger than any match");
        }
    }
    const std::optional<CheckRequest> request = decode_check_request(bytes);
    if (!request) {
        return refuse("the request is no check request");
    }
    CheckVerdict verdict;
    if (is_relayed_match(request->recording)) {
        // The relay's own record of the match: made into the players' recording first.
        std::variant<RelayedRun, std::string> run = rebuild_relayed_run(request->recording, argv[1]);
        if (const std::string* wrong = std::get_if<std::string>(&run)) {
            verdict.reason = *wrong;
        } else {
            const RelayedRun& relayed = std::get<RelayedRun>(run);
            verdict = check_rated_match(relayed.recording, relayed.levels, argv[1], request->reported);
        }
    } else {
        std::variant<Recording, std::string> recording = read_recording(request->recording);
        if (const std::string* wrong = std::get_if<std::string>(&recording)) {
            verdict.reason = "the recording is no good: " + *wrong;
        } else {
            verdict = check_rated_match(std::get<Recording>(recording), request->levels, argv[1], request->reported);
        }
    }
    const std::vector<uint8_t> answer = encode_check_verdict(verdict);
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
        return refuse("the verdict could not be written");
    }
    return 0;
}
