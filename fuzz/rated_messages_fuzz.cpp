// What a rated match says between a player and the server (a side's end and secret, the server's
// answer) and the server's own record of a match handed to its checker: each reader takes the
// bytes whole or refuses them, and what it takes encodes back to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/net/relay_messages.h"
#include "server/check/relayed_run.h"

namespace {

void same_or_abort(const std::vector<uint8_t>& again, std::span<const uint8_t> bytes)
{
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (const std::optional<RatedEnd> end = decode_rated_end(bytes)) {
        same_or_abort(encode_rated_end(*end), bytes);
    }
    if (const std::optional<RatedAnswer> answer = decode_rated_answer(bytes)) {
        same_or_abort(encode_rated_answer(*answer), bytes);
    }
    if (const auto watched = relayed_as_watched(bytes)) {
        // Every message is one the watcher's reader takes, between WATCHING and WATCH_END.
        if (watched->size() < 2) {
            std::abort();
        }
        for (size_t i = 1; i + 1 < watched->size(); ++i) {
            const std::optional<RelayMessage> message = decode_relay((*watched)[i]);
            if (!message || !std::holds_alternative<RelayWatched>(*message)) {
                std::abort();
            }
        }
    }
    return 0;
}
