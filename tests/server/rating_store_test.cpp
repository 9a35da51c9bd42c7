/*
 * Runs the same rating store cases on SQLite and on PostgreSQL, then checks opening failures and
 * the shapes of names and secrets on their own. SetUp leaves the place of an empty store in
 * where_, and a case opens one or more handles on it with open(). The match() helper gives a name
 * the same secret each time, so repeated calls speak for the same player unless a case overwrites
 * the secret. Ratings start at 2027 and only pass between the two players, which is why the cases
 * can check sums.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <thread>

#include "game/ratings/rating_rule.h"
#include "postgres_server.h"
#include "server/store/rating_store.h"
#include "tests/support/temp_dir.h"

namespace {

// Text longer than the array is cut, and shorter text leaves zeros behind it. A text that fills
// the array has no terminating zero.
StoredName name(const char* text)
{
    StoredName stored{};
    std::memcpy(stored.data(), text, std::min(std::strlen(text), stored.size()));
    return stored;
}

SecretHash secret(const char* text)
{
    // The suffix alone is 23 bytes, so even a short text gives more than the 16 bytes a secret
    // needs.
    const std::string bytes = std::string(text) + "-sixteen-bytes-at-least";
    return hash_secret(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

MatchToRate match(const char* left, const char* right, int32_t left_score, int32_t right_score)
{
    MatchToRate m;
    m.names = {name(left), name(right)};
    m.secrets = {secret(left), secret(right)};
    m.score = {left_score, right_score};
    m.start_rating = 2027;
    return m;
}

// One PostgreSQL server for the whole program: its cluster is made once.
PostgresServer& postgres()
{
    // Made at the first call, so a run filtered to the SQLite cases starts no server.
    static PostgresServer server;
    return server;
}

// Each case on both stores: a fresh SQLite file, and a fresh database of the test's own server.
class RatingStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "postgresql") {
            if (!postgres().missing().empty()) {
                // Skipping in SetUp also keeps the case's body from running.
                GTEST_SKIP() << postgres().missing();
            }
            where_ = postgres().url();
            std::string error;
            // TRUNCATE fails on tables that do not exist, so the store is opened once before it is
            // cleared.
            auto store = open_rating_store(where_, error);
            ASSERT_NE(store, nullptr) << error;
            clear_postgres();
        } else {
            where_ = (dir_.path() / "ratings.sqlite").string();
        }
    }
    std::unique_ptr<RatingStore> open() const
    {
        std::string error;
        auto store = open_rating_store(where_, error);
        // ASSERT cannot be used in a function that returns a value, so callers check the pointer
        // again before using it.
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    void clear_postgres() const
    {
        // The single quotes keep the shell from reading characters such as & or ? in the address.
        // Errors still show, as only standard output is dropped.
        const std::string command = "psql -q '" + where_ + "' -c 'TRUNCATE players, matches' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    TempDir dir_;
    std::string where_;
};

TEST_P(RatingStoreTest, NewPlayersComeInAtTheYearAndTheRuleMovesBothRatings)
{
    auto store = open();
    ASSERT_NE(store, nullptr);
    auto first = store->rate(match("ada", "bob", 50, 20));
    // The streamed std::get runs only when the assertion fails, which is when the variant holds
    // the reason as a string.
    ASSERT_TRUE(std::holds_alternative<RatingChange>(first)) << std::get<std::string>(first);
    EXPECT_EQ(std::get<RatingChange>(first).before, (std::array<int16_t, 2>{2027, 2027}));
    EXPECT_EQ(std::get<RatingChange>(first).after, (std::array<int16_t, 2>{2040, 2014}));
    // The second match weighs the ratings the first one left.
    auto second = store->rate(match("bob", "ada", 30, 10));
    ASSERT_TRUE(std::holds_alternative<RatingChange>(second));
    // Bob is on the left now, so his 2014 comes first. The change is taken from the left and given
    // to the right, so one in bob's favour is negative.
    const int16_t moved = bounded_change(2014, 2040, rating_change(2014, 2040, 30, 10));
    EXPECT_EQ(std::get<RatingChange>(second).after,
              (std::array<int16_t, 2>{static_cast<int16_t>(2014 - moved), static_cast<int16_t>(2040 + moved)}));
    const std::vector<ListEntry> list = store->list(60);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rating + list[1].rating, 2 * 2027);
    EXPECT_GE(list[0].rating, list[1].rating);
    EXPECT_EQ(store->list(1).size(), 1u);
}

TEST_P(RatingStoreTest, ANameIsRefusedToAnotherSecretAndNothingOfThatMatchIsKept)
{
    auto store = open();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(std::holds_alternative<RatingChange>(store->rate(match("ada", "bob", 50, 20))));
    const std::vector<ListEntry> before = store->list(60);
    for (bool left : {true, false}) {
        MatchToRate impostor = left ? match("bob", "eve", 90, 0) : match("eve", "bob", 0, 90);
        // Index 0 is the left player, so bob's secret is replaced on whichever side he plays.
        impostor.secrets[left ? 0 : 1] = secret("not bob's");
        auto refused = store->rate(impostor);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        EXPECT_EQ(std::get<std::string>(refused),
                  std::string(left ? "the left" : "the right") + " player's name is another player's");
    }
    // eve, new in the refused matches, was bound to nothing.
    EXPECT_EQ(store->list(60), before);
    MatchToRate eve = match("eve", "ada", 1, 2);
    // The refused matches gave eve the secret made from "eve". Had either bound her name, this
    // different secret would be refused.
    eve.secrets[0] = secret("eve's own");
    EXPECT_TRUE(std::holds_alternative<RatingChange>(store->rate(eve)));
}

// Two server processes on one store: what one rates, the other lists and builds on, also when
// both rate at once.
TEST_P(RatingStoreTest, TwoServersOnOneStoreKeepOneList)
{
    auto one = open();
    auto other = open();
    ASSERT_TRUE(one && other);
    ASSERT_TRUE(std::holds_alternative<RatingChange>(one->rate(match("ada", "bob", 50, 20))));
    EXPECT_EQ(other->list(60), one->list(60));
    constexpr int MATCHES = 40;
    auto play = [](RatingStore& store, int seed) {
        const char* players[] = {"ada", "bob", "cid", "dee"};
        int failures = 0;
        for (int i = 0; i < MATCHES; ++i) {
            const int a = (seed + i) % 4;
            // The step from a is 1 to 3, so nobody meets himself: with seed 0 and i = 2, a is 2
            // and b is (2 + 1 + 2) % 4 = 1.
            const int b = (a + 1 + i % 3) % 4;
            failures += std::holds_alternative<std::string>(store.rate(match(players[a], players[b], i * 7 % 50, i * 3 % 40)));
        }
        return failures;
    };
    int failures_one = 0;
    int failures_other = 0;
    // Each thread writes its own counter, and both are read only after the join, so they need no
    // lock.
    std::thread t([&] { failures_one = play(*one, 0); });
    failures_other = play(*other, 1);
    t.join();
    EXPECT_EQ(failures_one + failures_other, 0);
    const std::vector<ListEntry> list = one->list(60);
    ASSERT_EQ(list.size(), 4u);
    // What one player loses the other gains: the sum is that of four new players.
    EXPECT_EQ(std::accumulate(list.begin(), list.end(), 0, [](int sum, const ListEntry& e) { return sum + e.rating; }),
              4 * 2027);
    EXPECT_EQ(other->list(60), list);
}

INSTANTIATE_TEST_SUITE_P(Stores, RatingStoreTest, ::testing::Values("sqlite", "postgresql"));

TEST(RatingStoreOpen, AStoreThatCannotBeUsedSaysWhy)
{
    std::string error;
    EXPECT_EQ(open_rating_store("/nonexistent-folder/ratings.sqlite", error), nullptr);
    EXPECT_NE(error.find("/nonexistent-folder/ratings.sqlite: "), std::string::npos) << error;
    TempDir dir;
    // An SQLite database begins with a fixed header text, which 4096 bytes of 0x5A do not have.
    dir.write("junk.sqlite", std::vector<uint8_t>(4096, 0x5A));
    // Emptied before each attempt, so that an earlier message cannot satisfy the next check.
    error.clear();
    EXPECT_EQ(open_rating_store((dir.path() / "junk.sqlite").string(), error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    // A port nothing listens on.
    EXPECT_EQ(open_rating_store("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2", error), nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(error.rfind("the rating list's database: ", 0), 0u) << error;
}

TEST(RatingStoreNames, NamesAndSecretsOfAbsurdShapesAreRefusedWithAReason)
{
    struct Case {
        StoredName name;
        const char* fault;
    };
    StoredName after_end = name("ada");
    // Bytes 3 to 7 stay zero, so the name has ended before this one.
    after_end[8] = 'x';
    StoredName control = name("a\tb");
    StoredName full = name("thirteenchars");
    StoredName cyrillic{0x80, 0xA4, 0xA0};   // "Ада" in code page 866
    const Case cases[] = {
        {name(""), "an empty name"},
        {after_end, "a name with bytes after its end"},
        {control, "a name with a control character"},
        {full, ""},
        {cyrillic, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name_fault(c.name), c.fault);
    }
    // The lengths lie on both sides of each limit: 15 and 16, 64 and 65.
    const std::vector<uint8_t> short_secret(15), shortest(16), longest(64), long_secret(65);
    EXPECT_EQ(secret_fault(short_secret), "a secret of 15 bytes, not 16 to 64");
    EXPECT_EQ(secret_fault(shortest), "");
    EXPECT_EQ(secret_fault(longest), "");
    EXPECT_EQ(secret_fault(long_secret), "a secret of 65 bytes, not 16 to 64");
    // SHA-256 of "abc".
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(hash_secret(abc)[0], 0xBA);
    EXPECT_EQ(hash_secret(abc)[31], 0xAD);
}

}  // namespace
