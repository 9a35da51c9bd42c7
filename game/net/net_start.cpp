/*
 * Carries out the exchange that comes before the first tick, over a link that is already open.
 * Each side sends its hello and checks the other's; the host then sends its files and last the
 * settings, which end the guest's loop. Each wait for a message has its own time limit, and a
 * failure comes back as a NetFault, in most cases after a goodbye has been sent and the link
 * closed.
 */
#include "game/net/net_start.h"

#include <chrono>
#include <optional>

#include "common/command_line.h"
#include "common/data_file.h"
#include "common/system_services.h"
#include "game/net/transport.h"

namespace {

constexpr uint32_t ANSWER_MS = 5000;   // for each message of the start
// Inputs that overtook the settings, at most: a few seconds of the host's ticks.
constexpr int MAX_OVERTAKING = 256;

// The next message, or the fault that came instead within ANSWER_MS. The window stays alive.
NetFault next_message(Transport& link, Message& message)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_MS);
    while (std::chrono::steady_clock::now() < deadline) {
        // Receiving comes before the look at the link's state, so a packet that is already here
        // still counts when the other side has closed behind it.
        if (const auto packet = link.receive(LINK_WAIT_MS)) {
            const std::optional<Message> decoded = decode(*packet);
            if (!decoded) {
                return NetFault::BAD_PACKET;
            }
            message = *decoded;
            return NetFault::NONE;
        }
        if (link.state() != LinkState::OPEN) {
            return link.state() == LinkState::LEFT      ? NetFault::LEFT
                   : link.state() == LinkState::REFUSED ? NetFault::HOST_BUSY
                                                        : NetFault::TIMED_OUT;
        }
        poll_machine();
    }
    return NetFault::TIMED_OUT;
}

NetFault check_hello(const Message& message)
{
    const auto* hello = std::get_if<Hello>(&message);
    if (hello == nullptr) {
        return NetFault::BAD_PACKET;
    }
    // Both must match: the same protocol number with a different version text is still
    // OTHER_VERSION.
    return hello->protocol == PROTOCOL_VERSION && hello->program_version == program_version() ? NetFault::NONE
                                                                                                : NetFault::OTHER_VERSION;
}

Hello own_hello() { return Hello{PROTOCOL_VERSION, std::string(program_version())}; }

}  // namespace

// The goodbye must go out before the close. The fault is handed back unchanged, so that a caller
// can refuse and return in one statement; the other side may hear less, as TIMED_OUT is sent as
// LEFT.
NetFault refuse(Transport& link, NetFault fault)
{
    link.send(encode(Bye{bye_reason(fault)}));
    link.close();
    return fault;
}

NetFault greet_guest(Transport& link, const Settings& settings)
{
    Message message;
    NetFault fault = next_message(link, message);
    if (fault == NetFault::NONE) {
        fault = check_hello(message);
    }
    // Sent even when the guest's hello was wrong, so that a guest of another version can find the
    // mismatch from ours.
    link.send(encode(own_hello()));
    if (fault != NetFault::NONE) {
        return refuse(link, fault);
    }
    const std::optional<std::vector<uint8_t>> levels = read_data_file(LEVEL_FILE, MAX_FILE_BYTES);
    if (!levels) {
        return refuse(link, NetFault::BAD_FILE);
    }
    link.send(encode(FileMessage{FileKind::LEVELS, file_hash(*levels), *levels}));
    // The rating list may be missing; without the levels there is no match.
    if (const auto ratings = read_data_file(RATING_FILE, MAX_FILE_BYTES)) {
        link.send(encode(FileMessage{FileKind::RATINGS, file_hash(*ratings), *ratings}));
    }
    // Must stay last: the guest stops reading start messages here and judges the files it has by
    // then.
    link.send(encode(settings));
    return NetFault::NONE;
}

NetFault meet_host(Transport& link, Settings& settings, std::vector<FileMessage>& files)
{
    link.send(encode(own_hello()));
    Message message;
    NetFault fault = next_message(link, message);
    if (fault == NetFault::NONE) {
        fault = check_hello(message);
    }
    // Counted over the whole loop, not per file: the 256th early Inputs is still skipped, the
    // 257th falls through and ends as BAD_PACKET.
    int overtaking = 0;
    while (fault == NetFault::NONE) {
        fault = next_message(link, message);
        if (fault != NetFault::NONE) {
            break;
        }
        if (const auto* bye = std::get_if<Bye>(&message)) {
            // No goodbye in return, as the host has already given its reason.
            link.close();
            return fault_of(bye->reason);
        }
        if (const auto* got = std::get_if<Settings>(&message)) {
            settings = *got;
            // A rating list that came first, or no file at all, fails here.
            const bool has_levels = !files.empty() && files.front().kind == FileKind::LEVELS;
            return has_levels ? NetFault::NONE : refuse(link, NetFault::BAD_FILE);
        }
        // The host's clock starts once the settings are sent, and a copy of its first inputs on
        // the channel that may be lost can overtake them while ENet sends them again; the
        // reliable copy of those inputs follows the settings.
        if (std::holds_alternative<Inputs>(message) && ++overtaking <= MAX_OVERTAKING) {
            continue;
        }
        const auto* file = std::get_if<FileMessage>(&message);
        if (file == nullptr) {
            // A second hello ends here too.
            fault = NetFault::BAD_PACKET;
        } else if (file_hash(file->bytes) != file->hash || files.size() > 1) {
            // With two files already kept, a third is refused even if its hash is right.
            fault = NetFault::BAD_FILE;
        } else {
            files.push_back(*file);
        }
    }
    // Reached only with a fault set, be it from the hello or from the loop.
    return refuse(link, fault);
}
