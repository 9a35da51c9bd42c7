// The rating list in a PostgreSQL database, which several server processes share. A rating is one
// transaction that locks both players' rows (in the order of their names, so that two ratings never
// wait on each other) before it reads them.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/ratings/rating_rule.h"
#include "server/store/rating_store.h"

namespace {

// Run at every opening, so each statement must do nothing when its table is there. A column
// changed here would not reach a table already made.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS players (name bytea PRIMARY KEY, secret_hash bytea NOT NULL, rating integer NOT NULL);"
    "CREATE TABLE IF NOT EXISTS matches (id bigserial PRIMARY KEY, at timestamptz NOT NULL DEFAULT now(),"
    " left_name bytea NOT NULL, right_name bytea NOT NULL, left_score integer NOT NULL, right_score integer NOT NULL,"
    " left_after integer NOT NULL, right_after integer NOT NULL, change integer NOT NULL);";

// Names and hashes travel as hex text, two digits a byte (10 becomes 0a), because a text parameter
// ends at its first zero byte.
template <size_t N>
std::string hex(const std::array<uint8_t, N>& bytes)
{
    std::string text;
    for (uint8_t byte : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        text += two;
    }
    return text;
}

// The reverse of hex(): "0a41" gives 10 and 65. Text that ends early leaves the remaining bytes 0,
// and digits beyond N bytes are ignored.
template <size_t N>
std::array<uint8_t, N> from_hex(const char* text)
{
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N && text[2 * i] != 0 && text[2 * i + 1] != 0; ++i) {
        const char two[3] = {text[2 * i], text[2 * i + 1], 0};
        bytes[i] = static_cast<uint8_t>(std::strtoul(two, nullptr, 16));
    }
    return bytes;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Owns its connection and runs blocking calls on it. rate() wraps rate_within() in a transaction,
// so that a fault at one step also undoes the steps before it.
class PostgresStore : public RatingStore {
public:
    explicit PostgresStore(PGconn* connection) : connection_(connection) {}
    ~PostgresStore() override { PQfinish(connection_); }
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::variant<RatingChange, std::string> rate(const MatchToRate& match) override
    {
        // Only BEGIN is tried again on a new connection. Later steps are not, as a new connection
        // would have lost the transaction and its locks.
        if (!command("BEGIN") && !(reconnected() && command("BEGIN"))) {
            return failure();
        }
        std::variant<RatingChange, std::string> result = rate_within(match);
        if (std::holds_alternative<RatingChange>(result) && !command("COMMIT")) {
            result = failure();
        }
        // The failure text has been copied by now; ROLLBACK would replace the connection's
        // message. A refusal over a player's name is rolled back here too, not only a database
        // fault.
        if (!std::holds_alternative<RatingChange>(result)) {
            command("ROLLBACK");
        }
        return result;
    }

    // Highest rating first, equal ones by name, so that ties keep a fixed order. A failure gives
    // an empty list, the same as a list without players.
    std::vector<ListEntry> list(size_t most) override
    {
        std::vector<ListEntry> entries;
        const std::string limit = std::to_string(std::min<size_t>(most, INT32_MAX));
        constexpr const char* SELECT = "SELECT encode(name, 'hex'), rating FROM players ORDER BY rating DESC, name LIMIT $1";
        Result result = query(SELECT, {limit});
        // reconnected() is false for a fault on a live connection, so only a lost one leads to a
        // second query.
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK && reconnected()) {
            result = query(SELECT, {limit});
        }
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            return entries;
        }
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            entries.push_back({from_hex<STORED_NAME_BYTES>(PQgetvalue(result.get(), row, 0)),
                               static_cast<int16_t>(std::atoi(PQgetvalue(result.get(), row, 1)))});
        }
        return entries;
    }

private:
    std::string failure() const { return std::string("the rating list: ") + PQerrorMessage(connection_); }

    // A connection the database server dropped (it restarted) is made again, once a call.
    bool reconnected()
    {
        if (PQstatus(connection_) != CONNECTION_BAD) {
            return false;
        }
        PQreset(connection_);
        return PQstatus(connection_) == CONNECTION_OK;
    }

    bool command(const char* sql)
    {
        Result result(PQexec(connection_, sql), &PQclear);
        return PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    }

    Result query(const char* sql, const std::vector<std::string>& values)
    {
        std::vector<const char*> pointers;
        for (const std::string& value : values) {
            pointers.push_back(value.c_str());
        }
        // The pointers reach into values, which outlives this blocking call. Null types let the
        // server infer them, and the final 0 asks for results as text, which from_hex() and atoi()
        // read.
        return Result(PQexecParams(connection_, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(), nullptr,
                                   nullptr, 0),
                      &PQclear);
    }

    std::variant<RatingChange, std::string> rate_within(const MatchToRate& match)
    {
        // With B on the left and A on the right, first is 1 and the sides go 1, 0. The inserts
        // keep this order too, since a new row not yet committed makes another insert of the same
        // name wait.
        const int first = match.names[0] <= match.names[1] ? 0 : 1;
        for (int side : {first, 1 - first}) {
            // A known player's row stays as it is; a new name gets the secret given here and the
            // start rating.
            Result insert = query("INSERT INTO players (name, secret_hash, rating) VALUES (decode($1, 'hex'),"
                                  " decode($2, 'hex'), $3) ON CONFLICT (name) DO NOTHING",
                                  {hex(match.names[side]), hex(match.secrets[side]), std::to_string(match.start_rating)});
            if (PQresultStatus(insert.get()) != PGRES_COMMAND_OK) {
                return failure();
            }
        }
        RatingChange change;
        for (int side : {first, 1 - first}) {
            // FOR UPDATE waits for another rating of the same player to end and then reads the
            // rating it left, so that neither change is lost.
            Result select = query("SELECT encode(secret_hash, 'hex'), rating FROM players WHERE name = decode($1, 'hex')"
                                  " FOR UPDATE",
                                  {hex(match.names[side])});
            if (PQresultStatus(select.get()) != PGRES_TUPLES_OK || PQntuples(select.get()) != 1) {
                return failure();
            }
            if (from_hex<SECRET_HASH_BYTES>(PQgetvalue(select.get(), 0, 0)) != match.secrets[side]) {
                return std::string(side == 0 ? "the left" : "the right") + " player's name is another player's";
            }
            change.before[side] = static_cast<int16_t>(std::atoi(PQgetvalue(select.get(), 0, 1)));
        }
        const int16_t moved =
            bounded_change(change.before[0], change.before[1],
                           rating_change(change.before[0], change.before[1], match.score[0], match.score[1]));
        // A positive change moves points from left to right: 1500 and 1400 with 10 become 1490 and
        // 1410, the sum staying the same.
        change.after = {static_cast<int16_t>(change.before[0] - moved), static_cast<int16_t>(change.before[1] + moved)};
        for (int side = 0; side < 2; ++side) {
            Result update = query("UPDATE players SET rating = $1 WHERE name = decode($2, 'hex')",
                                  {std::to_string(change.after[side]), hex(match.names[side])});
            if (PQresultStatus(update.get()) != PGRES_COMMAND_OK) {
                return failure();
            }
        }
        // Written in the same transaction, so the log and the ratings are kept or undone together.
        Result log = query("INSERT INTO matches (left_name, right_name, left_score, right_score, left_after, right_after,"
                           " change) VALUES (decode($1, 'hex'), decode($2, 'hex'), $3, $4, $5, $6, $7)",
                           {hex(match.names[0]), hex(match.names[1]), std::to_string(match.score[0]),
                            std::to_string(match.score[1]), std::to_string(change.after[0]),
                            std::to_string(change.after[1]), std::to_string(moved)});
        if (PQresultStatus(log.get()) != PGRES_COMMAND_OK) {
            return failure();
        }
        return change;
    }

    PGconn* connection_;
};

}  // namespace

std::unique_ptr<RatingStore> open_postgres_store(const std::string& conninfo, std::string& error)
{
    // Until the store is made at the end, the connection belongs to this function, which must
    // finish it before each return of null.
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        error = std::string("the rating list's database: ") + PQerrorMessage(connection);
        PQfinish(connection);
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are no news to anyone.
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    // Two processes that make the tables at once: one waits for the other.
    Result made(PQexec(connection, "BEGIN; SELECT pg_advisory_xact_lock(7450); "), &PQclear);
    // The advisory lock lasts until the COMMIT or ROLLBACK below, so another process gets past it
    // only once the tables are made or given up.
    Result schema(PQexec(connection, SCHEMA), &PQclear);
    const bool ok = PQresultStatus(schema.get()) == PGRES_COMMAND_OK;
    Result done(PQexec(connection, ok ? "COMMIT" : "ROLLBACK"), &PQclear);
    if (!ok || PQresultStatus(done.get()) != PGRES_COMMAND_OK) {
        error = std::string("the rating list's database: ") + PQerrorMessage(connection);
        PQfinish(connection);
        return nullptr;
    }
    return std::make_unique<PostgresStore>(connection);
}
