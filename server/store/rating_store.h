#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The server's rating list: one list for every server process that shares the store, each name
// bound to the player who first played a rated match under it. A name is the rating file's 13
// bytes (code page 866, 0 bytes after a shorter one); a player proves a name his by a secret of his
// own, of which the store keeps only a hash.
inline constexpr size_t STORED_NAME_BYTES = 13;
inline constexpr size_t SECRET_HASH_BYTES = 32;
inline constexpr size_t MIN_SECRET_BYTES = 16;
inline constexpr size_t MAX_SECRET_BYTES = 64;

using StoredName = std::array<uint8_t, STORED_NAME_BYTES>;
using SecretHash = std::array<uint8_t, SECRET_HASH_BYTES>;

// SHA-256 of the secret.
SecretHash hash_secret(std::span<const uint8_t> secret);
// The reason a name or a secret is refused, or empty: a name of 1 to 13 bytes with nothing but 0
// bytes after its end, none of them a control character; a secret of 16 to 64 bytes.
std::string name_fault(const StoredName& name);
std::string secret_fault(std::span<const uint8_t> secret);

// A checked match to rate: its players left and right, their secrets' hashes and their scores.
struct MatchToRate {
    std::array<StoredName, 2> names{};
    std::array<SecretHash, 2> secrets{};
    std::array<int32_t, 2> score{};
    int16_t start_rating = 0;   // a new player's rating: the year, as in the game's own list
};

struct RatingChange {
    std::array<int16_t, 2> before{};
    std::array<int16_t, 2> after{};
};

struct ListEntry {
    StoredName name{};
    int16_t rating = 0;
    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

class RatingStore {
public:
    virtual ~RatingStore() = default;
    // In one transaction: each new name bound to its secret with the start rating, both ratings
    // moved by the game's rating rule, the match logged. Nothing changes when a name is another
    // player's (the reason says whose side) or the store fails.
    virtual std::variant<RatingChange, std::string> rate(const MatchToRate& match) = 0;
    // The list, highest rating first (names in byte order where ratings are equal), at most `most`.
    virtual std::vector<ListEntry> list(size_t most) = 0;
};

// "postgresql://..." or "postgres://..." opens that database; anything else is the file of an
// embedded SQLite database, made when it is not there. Nothing and a reason when it cannot be used.
std::unique_ptr<RatingStore> open_rating_store(const std::string& where, std::string& error);

// The two stores; open_rating_store chooses.
std::unique_ptr<RatingStore> open_sqlite_store(const std::string& file, std::string& error);
std::unique_ptr<RatingStore> open_postgres_store(const std::string& conninfo, std::string& error);
