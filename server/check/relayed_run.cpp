/*
 * Plays a relayed match again and hands back the recording that run makes. The bytes are unpacked
 * into watch messages and queued on one end of an in-process connection; a feed reads them at the
 * other end and supplies the run on a headless machine, while a recorder writes it to a file in a
 * scratch directory. That file is then read back as the result. The options are shared by the
 * whole program, so they are changed for the run and put back after it.
 */
#include "server/check/relayed_run.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "common/byte_fields.h"
#include "common/scratch_directory.h"
#include "game/match/match_state.h"
#include "game/match/program_run.h"
#include "game/net/guest_directory.h"
#include "game/net/loopback_transport.h"
#include "game/net/relay_messages.h"
#include "game/net/watch/watch_feed.h"
#include "game/options/options.h"
#include "game/replay/play_options.h"
#include "game/replay/recorder.h"
#include "game/rules/game_state.h"
#include "platform/headless/headless_backend.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

// Eight characters with no closing zero, so sizeof MAGIC is exactly the number of bytes to compare
// and to skip.
constexpr char MAGIC[8] = {'P', 'F', 'R', 'E', 'L', 'A', 'Y', 'D'};
// A match's packets: two a tick at most for each side, for the longest match a check replays,
// and its start.
constexpr uint32_t MOST_PACKETS = 1u << 20;
// At two packets a tick from each side, 65,543 ticks make 262,172 packets, well under the
// 1,048,576 allowed above.
constexpr uint32_t MOST_TICKS = 65'543;
constexpr const char* READ_ONLY_FILES[] = {"prim.pic", "fone.dat", "font.dat"};
constexpr const char* RUN_FILE = "relayed.pfr";

// A file that cannot be opened comes back as no bytes, with no error of its own; judging them is
// left to read_recording.
std::vector<uint8_t> contents(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::optional<std::vector<std::vector<uint8_t>>> relayed_as_watched(std::span<const uint8_t> relayed)
{
    ByteReader in(relayed);
    if (!is_relayed_match(relayed)) {
        return std::nullopt;
    }
    in.bytes(sizeof MAGIC);
    // A count past the bound fails the reader, and the loop below then does not run at all.
    const uint32_t count = in.count32(MOST_PACKETS);
    std::vector<std::vector<uint8_t>> messages;
    messages.push_back(encode_relay(RelayWatching{0}));
    for (uint32_t i = 0; i < count && !in.failed(); ++i) {
        const uint8_t side = in.u8_in(0, 1);
        const uint32_t size = in.count32(MAX_RELAYED_BYTES);
        const std::span<const uint8_t> packet = in.bytes(size);
        if (size == 0) {
            in.fail();
        }
        if (!in.failed()) {
            messages.push_back(encode_relay_watched(side, packet));
        }
    }
    // The loop stops at a read that failed; bytes left over after the last packet are caught only
    // here.
    if (!in.ok()) {
        return std::nullopt;
    }
    messages.push_back(encode_relay(RelayWatchEnd{WatchEnd::OVER}));
    return messages;
}

bool is_relayed_match(std::span<const uint8_t> bytes)
{
    // The size is tested first: seven bytes are refused before memcmp could read an eighth.
    return bytes.size() >= sizeof MAGIC && std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) == 0;
}

std::variant<RelayedRun, std::string> rebuild_relayed_run(std::span<const uint8_t> relayed, const fs::path& data_dir)
{
    std::optional<std::vector<std::vector<uint8_t>>> messages = relayed_as_watched(relayed);
    if (!messages) {
        return std::string("the relayed match is no match");
    }
    // The match's packets wait at the far end of a connection made once; a second connection
    // would be a feed that found no whole match.
    auto ends = LoopbackTransport::pair();
    const std::unique_ptr<LoopbackTransport> server = std::move(ends.first);
    std::unique_ptr<Transport> watcher = std::move(ends.second);
    // Everything is queued before the feed reads its first message; nothing more is sent later.
    for (const std::vector<uint8_t>& message : *messages) {
        server->send(message);
    }
    messages.reset();
    WatchFeed feed(
        [&watcher](std::string& error) -> std::unique_ptr<Transport> {
            // The move below leaves watcher null, so a second call comes in here and returns null
            // with this reason.
            if (watcher == nullptr) {
                error = "the relayed match ends before its end";
            }
            return std::move(watcher);
        },
        0, 0, 0);
    std::string error;
    if (!feed.begin(error)) {
        return "the relayed match does not begin as a match: " + error;
    }

    // Made only once the feed has begun, so bytes that are no match cost no directory.
    ScratchDirectory own("check");
    bool ready = own.made();
    for (const char* name : READ_ONLY_FILES) {
        ready = ready && own.copy_in(data_dir / name, name);
    }
    if (!ready || !own.enter()) {
        return std::string("no room to check the match");
    }
    RelayedRun run;
    {
        GuestDirectory directory(feed.files(), Recorder::LAST_MATCH_FILE);
        if (!directory.ready()) {
            return std::string("no room to check the match");
        }
        const Options before = options();
        Options shared = before;
        apply_play_options(0, shared);
        // This must come before the recorder is made, since it is given its play options from
        // options().
        set_options(shared);
        const Settings& settings = feed.settings();
        const std::unique_ptr<Backend> backend =
            headless_check_machine(settings.first_tick, {settings.year, settings.month, settings.day}, MOST_TICKS, feed);
        boot_machine(*backend);
        auto gs = std::make_unique<GameState>();
        MatchState ms;
        feed.delivery().follow_match(*gs, ms);
        {
            Recorder recorder((own.path() / RUN_FILE).string(), play_options_of(options()), directory.last_match_file());
            // The players' runs stop where the packets stop; the rebuilt one with them, and its
            // recording says it stopped there rather than ended.
            try {
                play_program(*gs, ms, RunStart::IN_LOCKSTEP);
            } catch (const ProgramEnd&) {
            }
            recorder.stop();
        }
        end_program(*gs);
        set_options(before);
    }
    // The recorder has been stopped by now, which has to come before its file is read.
    std::variant<Recording, std::string> read = read_recording(contents((own.path() / RUN_FILE).c_str()));
    if (const std::string* wrong = std::get_if<std::string>(&read)) {
        return "the relayed match made no recording: " + *wrong;
    }
    run.recording = std::move(std::get<Recording>(read));
    run.levels = feed.files().front().bytes;
    return run;
}
