#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/replay/recording_file.h"

// A match as the relay kept it (every packet that passed, with the side that sent it) made into
// the recording the players' machines made of it: the packets read as a watcher reads them
// (watch_feed.h: every packet checked, both sides' inputs in the lockstep's order through the
// players' rules), the run played on the headless check machine in a scratch directory with the
// host's files and the game's read-only ones from data_dir, and recorded as any run. The level file
// the host sent comes with it. Nothing but a reason when the packets are no whole match.
struct RelayedRun {
    Recording recording;
    std::vector<uint8_t> levels;
};
std::variant<RelayedRun, std::string> rebuild_relayed_run(std::span<const uint8_t> relayed,
                                                          const std::filesystem::path& data_dir);
// Whether bytes are a relayed match rather than a recording.
bool is_relayed_match(std::span<const uint8_t> bytes);
// The relayed match as the server sends a match to its watchers (WATCHING, a WATCHED for each
// packet, WATCH_END): nothing for bytes that are no relayed match (a wrong magic, a count or a size
// past its bound, an empty packet, a side other than 0 or 1, bytes short or left over).
std::optional<std::vector<std::vector<uint8_t>>> relayed_as_watched(std::span<const uint8_t> relayed);
