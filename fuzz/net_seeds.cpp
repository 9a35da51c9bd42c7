// Writes the seed corpus of net_packet_fuzz: one run of packets for each message our programs
// send, and one whole start of a match, made by the encoder itself.
#include <cstdio>
#include <string>
#include <vector>

#include "game/net/messages.h"

namespace {

// Puts the length before the packet, low byte first, as net_packet_fuzz reads it: 300 bytes give
// 0x2C, 0x01. Two bytes hold lengths up to 65535.
void append(std::vector<uint8_t>& run, const Message& message)
{
    const std::vector<uint8_t> packet = encode(message);
    run.push_back(static_cast<uint8_t>(packet.size()));
    run.push_back(static_cast<uint8_t>(packet.size() >> 8));
    run.insert(run.end(), packet.begin(), packet.end());
}

void write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv)
{
    // The directory must already exist, as nothing here creates it.
    const std::string directory = argc > 1 ? argv[1] : ".";
    const std::vector<uint8_t> level(241, 3);
    const Message messages[] = {
        Hello{PROTOCOL_VERSION, "1.0.0"},
        Settings{4321, 2026, 12, 24},
        FileMessage{FileKind::LEVELS, file_hash(level), level},
        Inputs{0, 15, {{1, 100, InputKind::REMOTE_KEY, 0x50, 0}, {9, 54000, InputKind::REMOTE_KEY, 0x4F, 0}}},
        StateHash{64, 0x0123456789ABCDEFu},
        Bye{ByeReason::LEFT},
    };
    std::vector<uint8_t> start;
    // Each message gets a file of its own, numbered from 1 in the order of the array, so
    // reordering the array renames the seeds.
    for (size_t i = 0; i < std::size(messages); ++i) {
        std::vector<uint8_t> one;
        append(one, messages[i]);
        write(directory + "/message_" + std::to_string(i + 1) + ".bin", one);
    }
    // Four packets cover ticks 0 to 63 without a gap, 16 ticks each, with one key press in each at
    // ticks 3, 19, 35 and 51.
    for (uint32_t first = 0; first < 64; first += 16) {
        append(start, Inputs{first, first + 15, {{first + 3, 20000, InputKind::REMOTE_KEY, 0x52, 0}}});
    }
    // The state hash follows for tick 64, just past the last inputs. Its value is the tick number,
    // the form in which net_packet_fuzz states the host's own hash.
    append(start, StateHash{64, 64});
    write(directory + "/play.bin", start);
    return 0;
}
