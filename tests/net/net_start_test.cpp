#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "game/net/loopback_transport.h"
#include "game/net/net_start.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void write_bytes(const fs::path& file, size_t size) { std::ofstream(file, std::ios::binary) << std::string(size, '\x01'); }

std::vector<Message> heard(Transport& link)
{
    std::vector<Message> messages;
    while (const auto packet = link.receive(0)) {
        const std::optional<Message> message = decode(*packet);
        EXPECT_TRUE(message.has_value());
        if (message) {
            messages.push_back(*message);
        }
    }
    return messages;
}

// The host sends only an ordinary level.dat that a file message can carry whole: one that is a
// pipe (whose open would wait for a writer), a directory or too long is refused at once, and the
// guest is told why.
TEST(NetStart, TheHostSendsOnlyAnOrdinaryLevelFileThatAMessageCarriesWhole)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        NetFault fault;
    };
    const Case cases[] = {
        {"an ordinary file", [](const fs::path& file) { write_bytes(file, 3856); }, NetFault::NONE},
        {"as long as a message carries", [](const fs::path& file) { write_bytes(file, MAX_FILE_BYTES); }, NetFault::NONE},
        {"longer", [](const fs::path& file) { write_bytes(file, MAX_FILE_BYTES + 1); }, NetFault::BAD_FILE},
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, NetFault::BAD_FILE},
        {"a directory", [](const fs::path& file) { fs::create_directory(file); }, NetFault::BAD_FILE},
        {"missing", [](const fs::path&) {}, NetFault::BAD_FILE},
    };
    HeadlessBackend backend(HeadlessBackend::Options{});
    boot_machine(backend);
    for (const Case& c : cases) {
        TempDir dir;
        c.make(dir.path() / LEVEL_FILE);
        auto [host, guest] = LoopbackTransport::pair();
        guest->send(encode(Hello{PROTOCOL_VERSION, std::string(program_version())}));
        EXPECT_EQ(greet_guest(*host, Settings{4321, 2026, 12, 24}), c.fault) << c.what;
        const std::vector<Message> messages = heard(*guest);
        ASSERT_FALSE(messages.empty()) << c.what;
        EXPECT_TRUE(std::holds_alternative<Hello>(messages.front())) << c.what;
        if (c.fault == NetFault::NONE) {
            ASSERT_EQ(messages.size(), 3u) << c.what;
            const auto* file = std::get_if<FileMessage>(&messages[1]);
            ASSERT_NE(file, nullptr) << c.what;
            EXPECT_EQ(file->kind, FileKind::LEVELS);
            EXPECT_EQ(file->bytes.size(), fs::file_size(dir.path() / LEVEL_FILE)) << c.what;
            EXPECT_TRUE(std::holds_alternative<Settings>(messages[2])) << c.what;
        } else {
            ASSERT_EQ(messages.size(), 2u) << c.what;
            const auto* bye = std::get_if<Bye>(&messages[1]);
            ASSERT_NE(bye, nullptr) << c.what;
            EXPECT_EQ(bye->reason, ByeReason::BAD_FILE) << c.what;
        }
    }
}

// The host starts its clock as soon as the settings are sent, and its first inputs go out on the
// channel that may overtake: on a lossy link they can reach the guest before the settings (sent
// again by ENet), and are no fault; everything they carry comes again after the settings. Any
// other message out of its place still is.
TEST(NetStart, InputsThatOvertookTheSettingsAreLeftForTheirReliableCopy)
{
    struct Case {
        const char* what;
        Message early;
        NetFault fault;
    };
    Inputs overtaking;
    overtaking.first_tick = 0;
    overtaking.last_tick = 1;
    overtaking.events.push_back(StampedInput{1, 0, InputKind::KEY_DOWN, 0x04, 0});
    const Case cases[] = {
        {"inputs before the file", overtaking, NetFault::NONE},
        {"a state hash before the file", StateHash{64, 1}, NetFault::BAD_PACKET},
        {"settings before the file", Settings{4321, 2026, 12, 24}, NetFault::BAD_FILE},
    };
    HeadlessBackend backend(HeadlessBackend::Options{});
    boot_machine(backend);
    for (const Case& c : cases) {
        auto [host, guest] = LoopbackTransport::pair();
        host->send(encode(Hello{PROTOCOL_VERSION, std::string(program_version())}));
        host->send_unreliable(encode(c.early));
        const std::vector<uint8_t> levels(3856, 1);
        host->send(encode(FileMessage{FileKind::LEVELS, file_hash(levels), levels}));
        host->send(encode(Settings{4321, 2026, 12, 24}));
        Settings settings;
        std::vector<FileMessage> files;
        EXPECT_EQ(meet_host(*guest, settings, files), c.fault) << c.what;
        if (c.fault == NetFault::NONE) {
            EXPECT_EQ(settings.first_tick, 4321u) << c.what;
            EXPECT_EQ(files.size(), 1u) << c.what;
        }
    }
}

}  // namespace
