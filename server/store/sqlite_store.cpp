// The rating list in one SQLite file. Every rating is one IMMEDIATE transaction in a write-ahead
// log synchronised at every commit: a process killed at any moment leaves the file with each match
// either wholly rated or not at all.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <ctime>

#include "game/ratings/rating_rule.h"
#include "server/store/rating_store.h"

namespace {

// Run at each open, since synchronous holds for the connection that sets it and is not kept in the
// file. IF NOT EXISTS leaves tables already there alone, so running the whole text again does no
// harm. The primary key on name is what lets rate_within's INSERT OR IGNORE pass over a known
// player.
constexpr const char* SCHEMA =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS players (name BLOB PRIMARY KEY, secret_hash BLOB NOT NULL, rating INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS matches (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, left_name BLOB NOT NULL,"
    " right_name BLOB NOT NULL, left_score INTEGER NOT NULL, right_score INTEGER NOT NULL,"
    " left_after INTEGER NOT NULL, right_after INTEGER NOT NULL, change INTEGER NOT NULL);";
constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr int SCHEMA_RETRY_MS = 10;

// Owns one prepared statement and finalizes it at the end of its scope, on early returns too. A
// failed prepare leaves the pointer null, which operator bool shows and sqlite3_finalize accepts.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    // SQLITE_STATIC makes SQLite keep the pointer rather than copy the bytes, so the array must
    // stay alive and unchanged until the last step.
    void bind(int at, const StoredName& name) { sqlite3_bind_blob(statement_, at, name.data(), name.size(), SQLITE_STATIC); }
    void bind(int at, const SecretHash& hash) { sqlite3_bind_blob(statement_, at, hash.data(), hash.size(), SQLITE_STATIC); }
    void bind(int at, int64_t value) { sqlite3_bind_int64(statement_, at, value); }
    int step() { return sqlite3_step(statement_); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Copies the blob out, because SQLite's pointer is good only until the next step or the finalize.
// A NULL or a blob of another length than N comes back as all zeros.
template <size_t N>
std::array<uint8_t, N> column_bytes(sqlite3_stmt* statement, int column)
{
    std::array<uint8_t, N> bytes{};
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    if (data != nullptr && size == static_cast<int>(N)) {
        std::copy_n(data, N, bytes.begin());
    }
    return bytes;
}

// Owns the connection from construction on and closes it; a copy would close it twice.
class SqliteStore : public RatingStore {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override { sqlite3_close(db_); }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::variant<RatingChange, std::string> rate(const MatchToRate& match) override
    {
        // IMMEDIATE takes the write lock before rate_within reads a rating, so no other process
        // can change it between the read and the update. A lock held elsewhere is waited for up to
        // BUSY_TIMEOUT_MS.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return failure();
        }
        std::variant<RatingChange, std::string> result = rate_within(match);
        const char* end = std::holds_alternative<RatingChange>(result) ? "COMMIT" : "ROLLBACK";
        // The first letter tells a failed COMMIT from a failed ROLLBACK. SQLite ends the
        // transaction itself after some errors, and a ROLLBACK then fails; the reason from
        // rate_within is still the one to return.
        if (sqlite3_exec(db_, end, nullptr, nullptr, nullptr) != SQLITE_OK && end[0] == 'C') {
            // Read before the ROLLBACK, as the next call on the connection replaces SQLite's
            // message.
            std::string reason = failure();
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return reason;
        }
        return result;
    }

    std::vector<ListEntry> list(size_t most) override
    {
        std::vector<ListEntry> entries;
        Statement select(db_, "SELECT name, rating FROM players ORDER BY rating DESC, name LIMIT ?");
        if (!select) {
            return entries;
        }
        // SQLite takes a negative LIMIT as no limit. Without the cap, the largest size_t would be
        // bound as -1.
        select.bind(1, static_cast<int64_t>(std::min<size_t>(most, INT32_MAX)));
        while (select.step() == SQLITE_ROW) {
            entries.push_back({column_bytes<STORED_NAME_BYTES>(select.get(), 0),
                               static_cast<int16_t>(sqlite3_column_int(select.get(), 1))});
        }
        return entries;
    }

private:
    std::string failure() const { return std::string("the rating list: ") + sqlite3_errmsg(db_); }

    std::variant<RatingChange, std::string> rate_within(const MatchToRate& match)
    {
        RatingChange change;
        for (int side = 0; side < 2; ++side) {
            // A known name leaves the insert without effect, and the select then reads the row
            // whether it is old or new. A new player's rating before the match is therefore
            // start_rating.
            Statement insert(db_, "INSERT OR IGNORE INTO players (name, secret_hash, rating) VALUES (?, ?, ?)");
            Statement select(db_, "SELECT secret_hash, rating FROM players WHERE name = ?");
            if (!insert || !select) {
                return failure();
            }
            insert.bind(1, match.names[side]);
            insert.bind(2, match.secrets[side]);
            insert.bind(3, match.start_rating);
            select.bind(1, match.names[side]);
            if (insert.step() != SQLITE_DONE || select.step() != SQLITE_ROW) {
                return failure();
            }
            // A row just inserted holds this same hash and passes. When the right side is refused,
            // a left player inserted a moment ago goes too, by the ROLLBACK in rate.
            if (column_bytes<SECRET_HASH_BYTES>(select.get(), 0) != match.secrets[side]) {
                return std::string(side == 0 ? "the left" : "the right") + " player's name is another player's";
            }
            change.before[side] = static_cast<int16_t>(sqlite3_column_int(select.get(), 1));
        }
        // A positive value moves points from left to right. With 2000 and 1990 before and 12
        // moved, the ratings after are 1988 and 2002, and the sum stays 3990.
        const int16_t moved =
            bounded_change(change.before[0], change.before[1],
                           rating_change(change.before[0], change.before[1], match.score[0], match.score[1]));
        change.after = {static_cast<int16_t>(change.before[0] - moved), static_cast<int16_t>(change.before[1] + moved)};
        for (int side = 0; side < 2; ++side) {
            Statement update(db_, "UPDATE players SET rating = ? WHERE name = ?");
            update.bind(1, change.after[side]);
            update.bind(2, match.names[side]);
            if (!update || update.step() != SQLITE_DONE) {
                return failure();
            }
        }
        Statement log(db_,
                      "INSERT INTO matches (at, left_name, right_name, left_score, right_score, left_after, right_after,"
                      " change) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (!log) {
            return failure();
        }
        log.bind(1, static_cast<int64_t>(std::time(nullptr)));
        log.bind(2, match.names[0]);
        log.bind(3, match.names[1]);
        log.bind(4, match.score[0]);
        log.bind(5, match.score[1]);
        log.bind(6, change.after[0]);
        log.bind(7, change.after[1]);
        // Signed as above, so the ratings before the match can be had from the row: left_after
        // plus change, right_after minus change.
        log.bind(8, moved);
        if (log.step() != SQLITE_DONE) {
            return failure();
        }
        return change;
    }

    sqlite3* db_;
};

}  // namespace

std::unique_ptr<RatingStore> open_sqlite_store(const std::string& file, std::string& error)
{
    sqlite3* db = nullptr;
    // SQLite mostly hands back a connection even when opening fails. It holds the message and must
    // still be closed; closing null does nothing.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        error = file + ": " + (db != nullptr ? sqlite3_errmsg(db) : "cannot be opened");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // Two servers that start at once on a new file: the change to the write-ahead log takes the
    // file for itself without waiting, so the one that finds it taken tries again.
    char* message = nullptr;
    int made = SQLITE_BUSY;
    // Counts the sleeps and not the time spent in SQLite: waits of 0, 10, up to 5000 make at most
    // 501 tries. Each try frees the message of the one before.
    for (int waited_ms = 0; waited_ms <= BUSY_TIMEOUT_MS; waited_ms += SCHEMA_RETRY_MS) {
        sqlite3_free(message);
        message = nullptr;
        made = sqlite3_exec(db, SCHEMA, nullptr, nullptr, &message);
        if (made != SQLITE_BUSY && made != SQLITE_LOCKED) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SCHEMA_RETRY_MS));
    }
    if (made != SQLITE_OK) {
        // The message is copied into error before it is freed.
        error = file + ": " + (message != nullptr ? message : "no rating list");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqliteStore>(db);
}
