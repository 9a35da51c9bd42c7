/*
 * Checks the rating list as bytes on disk: what a choice, a stored result and a resort read, write
 * and refuse. A test usually puts a file in place, queues keys if the list will be shown, makes
 * the call and compares the file with the bytes expected, so that a write outside the right entry
 * shows too. An entry is 21 bytes: a 13-byte name, a 16-bit rating and three more 16-bit fields,
 * high byte first. Another program's store is imitated from the on_time callback, and a full disk
 * by a limit on file size.
 */
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "ratings_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::vector<int16_t> ratings_in(const Bytes& file)
{
    std::vector<int16_t> ratings;
    // The bound stops before an incomplete last entry, so the two rating bytes are read only from
    // whole entries.
    for (size_t at = 0; at + RATING_ENTRY_SIZE <= file.size(); at += RATING_ENTRY_SIZE) {
        ratings.push_back(static_cast<int16_t>(file[at + 13] << 8 | file[at + 14]));
    }
    return ratings;
}

using RatingFileTest = RatingsTest;

TEST_F(RatingFileTest, AFileOfWrongLengthIsKeptAsBackupAndReplacedByAnEmptyOne)
{
    // 50 bytes are two entries of 21 and 8 bytes over.
    const Bytes fifty(50, 0x41);
    write_ratings(fifty);
    keys({KEY_ESC});
    PlayerRecord record;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(choose(record), RATINGS_LEFT);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "pairfall: ratings.dat was no rating list (50 bytes, not a whole number of 21-byte entries): it is kept "
              "as ratings.dat.bad, and the list starts empty\n");
    EXPECT_TRUE(ratings_bytes().empty());
    EXPECT_EQ(read_file("ratings.dat.bad"), fifty);
    // Row 2 is the first entry's row. Cells without an entry hold character 0, not a space.
    EXPECT_EQ(row_text(2, 2, 23), std::string(23, '\0')) << "no entry is shown";
}

// A read-only file of wrong length cannot be replaced, and is found again at every choice: it is
// kept once, and each choice says it cannot be written.
TEST_F(RatingFileTest, AReadOnlyFileOfWrongLengthIsKeptOnceHoweverOftenPlayersAreChosen)
{
    const Bytes fifty(50, 0x41);
    write_ratings(fifty);
    std::filesystem::permissions(RATINGS_FILE, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // The 50 bytes are still there at each start, so each one meets the same damage. The backup
    // made first already holds these bytes, and no second one under a numbered name may appear. No
    // key is queued, because the choice ends by itself.
    for (int start = 0; start < 3; ++start) {
        PlayerRecord record;
        EXPECT_EQ(choose(record), RATINGS_NOT_WRITTEN) << "start " << start;
    }
    EXPECT_EQ(ratings_bytes(), fifty);
    EXPECT_EQ(read_file("ratings.dat.bad"), fifty);
    EXPECT_FALSE(file_exists("ratings.dat.bad.1"));
}

// Another program stores into the list while this one shows it: the new player goes into the list
// as the file holds it then, and the other program's entry stays.
TEST_F(RatingFileTest, ANewPlayerJoinsTheListAsAnotherProgramLeftIt)
{
    write_ratings(entries_rated({3000, 1000}));
    const Bytes other = entry("OTHER", 1500);
    bool stored = false;
    // The keys are due only from tick 2, so the other program's entry is in the file before the
    // new name is typed. The flag limits this to one store, as the callback runs again and again.
    backend.on_time = [&] {
        if (!stored) {
            stored = true;
            Bytes now = ratings_bytes();
            now.insert(now.begin() + RATING_ENTRY_SIZE, other.begin(), other.end());
            write_ratings(now);
        }
    };
    keys({KEY_F1, typed('N'), typed('E'), typed('W'), KEY_ENTER}, 2);
    PlayerRecord record;
    ASSERT_EQ(choose(record), RATINGS_DONE);
    EXPECT_EQ(record.entry_index, 1);
    EXPECT_EQ(std::string(record.name), "NEW");
    const Bytes file = ratings_bytes();
    // 2026 goes before OTHER's 1500. Writing back the list as it was first read would give 3000,
    // 2026, 1000 and lose OTHER.
    EXPECT_EQ(ratings_in(file), (std::vector<int16_t>{3000, 2026, 1500, 1000}));
    EXPECT_EQ(Bytes(file.begin() + 2 * RATING_ENTRY_SIZE, file.begin() + 3 * RATING_ENTRY_SIZE), other);
}

TEST_F(RatingFileTest, AMissingFileBecomesAnEmptyOne)
{
    keys({KEY_ESC});
    PlayerRecord record;
    EXPECT_EQ(choose(record), RATINGS_LEFT);
    ASSERT_TRUE(file_exists(RATINGS_FILE));
    EXPECT_TRUE(ratings_bytes().empty());
    // A missing file is not treated as a damaged one, so there is nothing to keep as a backup.
    EXPECT_FALSE(file_exists("ratings.dat.bad"));
}

TEST_F(RatingFileTest, A42ByteFileHoldsTwoEntriesAndAChoiceLeavesItAlone)
{
    // The second entry's offset and the negative values matter here: a wrong entry size or a lost
    // sign would show in BOB's -1 or ALICE's -2.
    const Bytes file = joined({entry("ALICE", 300, {1, -2, 3}), entry("BOB", -1)});
    write_ratings(file);
    struct Case {
        std::vector<uint16_t> keys;
        std::string name;
        int16_t index, rating;
        std::array<int16_t, 3> reserved;
    };
    const Case cases[] = {
        {{KEY_ENTER}, "ALICE", 0, 300, {1, -2, 3}},
        {{KEY_DOWN, KEY_ENTER}, "BOB", 1, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        boot_machine(backend);
        keys(c.keys, backend.ticks() + 1);
        PlayerRecord record;
        ASSERT_EQ(choose(record), RATINGS_DONE) << c.name;
        // Comparing 14 characters covers the padding up to 13 and the terminator behind it. A
        // player who has just been typed in comes back with his bare name instead, such as "NEW".
        EXPECT_EQ(std::string(record.name, 14), padded_name(c.name) + '\0');
        EXPECT_EQ(record.entry_index, c.index);
        EXPECT_EQ(record.rating, c.rating);
        EXPECT_EQ(std::vector<int16_t>(record.reserved, record.reserved + 3),
                  std::vector<int16_t>(c.reserved.begin(), c.reserved.end()));
        EXPECT_EQ(ratings_bytes(), file);
    }
}

// Equal ratings stay ahead of the new player. In 3000, 2026, 2026, 1500, 2100 the first rating
// below 2026 is the 1500 at index 3, and the higher 2100 behind it changes nothing. Without a
// lower rating he goes to the end, and in an empty list to index 0.
TEST_F(RatingFileTest, ANewPlayerIsRatedTheYearAndGoesBeforeTheFirstLowerRating)
{
    struct Case {
        std::vector<int16_t> before;
        int position;
    };
    // The list need not be sorted: the first lower rating decides.
    const Case cases[] = {
        {{}, 0},
        {{3000, 2026, 2026, 1500, 2100}, 3},
        {{3000, 1000, 2500}, 1},
        {{2026, 2026}, 2},
        {{-5}, 0},
    };
    for (const Case& c : cases) {
        write_ratings(entries_rated(c.before));
        boot_machine(backend);
        keys({KEY_F1, typed('N'), typed('E'), typed('W'), KEY_ENTER}, backend.ticks() + 1);
        PlayerRecord record;
        ASSERT_EQ(choose(record), RATINGS_DONE);
        EXPECT_EQ(record.entry_index, c.position);
        EXPECT_EQ(record.rating, 2026);
        EXPECT_EQ(std::string(record.name), "NEW");

        std::vector<int16_t> expected = c.before;
        expected.insert(expected.begin() + c.position, 2026);
        const Bytes file = ratings_bytes();
        EXPECT_EQ(ratings_in(file), expected);
        const Bytes added(file.begin() + c.position * RATING_ENTRY_SIZE,
                          file.begin() + (c.position + 1) * RATING_ENTRY_SIZE);
        EXPECT_EQ(added, entry("NEW", 2026)) << "07 EA, then three zero fields";
    }
}

TEST_F(RatingFileTest, SixteenBitFieldsAreBigEndianAndSigned)
{
    write_ratings(entries_rated({0, 0}));
    struct Case {
        int16_t rating;
        uint8_t high, low;
    };
    for (const Case c : {Case{-1, 0xFF, 0xFF}, Case{300, 0x01, 0x2C}, Case{-32768, 0x80, 0x00}, Case{32767, 0x7F, 0xFF}}) {
        PlayerRecord record;
        // Using the second entry tests the offset as well: its rating is at bytes 34 and 35.
        record.entry_index = 1;
        record.rating = c.rating;
        ASSERT_EQ(run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_DONE);
        const Bytes file = ratings_bytes();
        EXPECT_EQ(file[21 + 13], c.high);
        EXPECT_EQ(file[21 + 14], c.low);

        boot_machine(backend);
        // A store does not sort, so even with 32767 the entry is still second, and one step down
        // finds it.
        keys({KEY_DOWN, KEY_ENTER}, backend.ticks() + 1);
        PlayerRecord read_back;
        ASSERT_EQ(choose(read_back), RATINGS_DONE);
        EXPECT_EQ(read_back.rating, c.rating);
    }
}

TEST_F(RatingFileTest, StoringAResultChangesBytes13To20OfOneEntryOnly)
{
    Bytes file;
    // The 63 bytes all differ, from 30h to 6Eh, so one that was moved or overwritten cannot go
    // unnoticed.
    for (int i = 0; i < 3 * RATING_ENTRY_SIZE; ++i) {
        file.push_back(static_cast<uint8_t>(0x30 + i));
    }
    write_ratings(file);
    PlayerRecord record;
    std::copy_n("SOMEONE ELSE", 13, record.name);   // the name is not stored
    record.entry_index = 1;
    record.rating = 0x1234;
    record.reserved[0] = 0x0506;
    record.reserved[1] = -2;
    record.reserved[2] = 0x0708;
    ASSERT_EQ(run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_DONE);

    Bytes expected = file;
    // The rating comes first, then the three reserved fields; -2 is FFh FEh in two's complement.
    // They replace bytes 34 to 41 of the file.
    const Bytes fields = {0x12, 0x34, 0x05, 0x06, 0xFF, 0xFE, 0x07, 0x08};
    std::copy(fields.begin(), fields.end(), expected.begin() + 21 + 13);
    EXPECT_EQ(ratings_bytes(), expected);
}

// One cycle is a pass down the list and a pass back up, swapping neighbours when the lower rating
// stands first. 10, 20, 30, 40 becomes 20, 30, 40, 10 on the way down and 40, 20, 30, 10 on the
// way up. A list can thus still be out of order afterwards, but one low and one high entry reach
// their places in one go.
TEST_F(RatingFileTest, OneResortIsOneCocktailShakerCycle)
{
    struct Case {
        std::vector<int16_t> before, after;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, {40, 20, 30, 10}},
        // In order but for the two entries the last match changed.
        {{500, 150, 300, 450, 100}, {500, 450, 300, 150, 100}},
        {{-1, 1}, {1, -1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        write_ratings(entries_rated(c.before));
        PlayerRecord unused;
        ASSERT_EQ(run_ratings(unused, RatingsMode::RESORT, "", RATINGS_FILE), RATINGS_DONE);
        const Bytes file = ratings_bytes();
        EXPECT_EQ(ratings_in(file), c.after);
        EXPECT_EQ(file.size(), c.before.size() * RATING_ENTRY_SIZE);
    }
}

TEST_F(RatingFileTest, EqualRatingsAreNeverSwapped)
{
    // The ratings are equal, so only the names can show a swap. Players with the same rating keep
    // their order, however often the list is resorted.
    const Bytes file = joined({entry("FIRST", 7), entry("SECOND", 7), entry("THIRD", 7)});
    write_ratings(file);
    PlayerRecord unused;
    ASSERT_EQ(run_ratings(unused, RatingsMode::RESORT, "", RATINGS_FILE), RATINGS_DONE);
    EXPECT_EQ(ratings_bytes(), file);
}

TEST_F(RatingFileTest, AFullListLosesItsLastEntryToANewPlayer)
{
    Bytes file;
    for (int i = 0; i < MAX_RATING_ENTRIES; ++i) {
        const Bytes one = entry("E" + std::to_string(i), static_cast<int16_t>(3000 - i));
        file.insert(file.end(), one.begin(), one.end());
    }
    write_ratings(file);
    keys({KEY_F1, typed('X'), KEY_ENTER});
    PlayerRecord record;
    ASSERT_EQ(choose(record), RATINGS_DONE);

    // Ratings 3000 down to 2026 stay before the new player: 975 entries.
    EXPECT_EQ(record.entry_index, 975);
    Bytes expected(file.begin(), file.begin() + 975 * RATING_ENTRY_SIZE);
    const Bytes added = entry("X", 2026);
    expected.insert(expected.end(), added.begin(), added.end());
    // The entries from E975, rated 2025, move down one place. E998, the last of 999, falls off,
    // and the file keeps its length.
    expected.insert(expected.end(), file.begin() + 975 * RATING_ENTRY_SIZE, file.end() - RATING_ENTRY_SIZE);
    EXPECT_EQ(ratings_bytes(), expected);
}

TEST_F(RatingFileTest, ALongerListThanAFullOneGrowsUntilItsCountWouldTurnOver)
{
    // At 32767 entries one more would turn a signed 16-bit count over to -32768, so there the last
    // entry makes room, just as it does at 999.
    struct Case {
        int16_t before;
        int16_t after;
    };
    // 999 is full; a longer list (made elsewhere) grows by one, until a 16-bit count holds no more.
    const Case cases[] = {{998, 999}, {MAX_RATING_ENTRIES, MAX_RATING_ENTRIES}, {1000, 1001}, {INT16_MAX - 1, INT16_MAX},
                          {INT16_MAX, INT16_MAX}};
    for (const Case& c : cases) {
        RatingList list;
        list.start_rating = 2026;
        list.entry_count = c.before;
        // With 100 everywhere the new 2026 belongs at index 0 in each case, and the last entry is
        // an old one whether or not another was dropped.
        list.entries = entries_rated(std::vector<int16_t>(static_cast<size_t>(c.before), 100));
        const uint8_t name[RATING_NAME_SIZE] = {'N', 'E', 'W'};
        EXPECT_EQ(add_player(list, name), 0) << c.before;
        EXPECT_EQ(list.entry_count, c.after) << c.before;
        EXPECT_EQ(list.entries.size(), size_t(c.after) * RATING_ENTRY_SIZE) << c.before;
        EXPECT_EQ(entry_rating(list, 0), 2026);
        EXPECT_EQ(entry_rating(list, c.after - 1), 100);
    }
}

// Writes beyond a few bytes fail, as on a full disk; root passes over file permissions, not this.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write fails with an error that the store can report.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // limit again, and the destructor would have no way back.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old handler returns, so no write can meet the limit while the
    // signal would end the process.
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST_F(RatingFileTest, AFailedStoreIsReportedAndLeavesTheFileWhole)
{
    const Bytes file = entries_rated({100, 200, 300});
    write_ratings(file);
    std::string message;
    backend.on_time = [&] { message = row_text(24, 15, 28); };
    PlayerRecord record;
    record.entry_index = 2;
    record.rating = 5;
    {
        // The limit holds for every file this process writes, so the block keeps it to these two
        // calls. Three entries take 63 bytes, far more than the 10 allowed.
        FullDisk full(10);
        EXPECT_EQ(run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_NOT_WRITTEN);
        EXPECT_EQ(run_ratings(record, RatingsMode::RESORT, "", RATINGS_FILE), RATINGS_NOT_WRITTEN);
    }
    EXPECT_EQ(message, " Can't write ratings.dat.   ");
    // F1h is 71h with the blink bit, 80h, set.
    EXPECT_EQ(attribute(15, 24), 0xF1) << "blinking";
    EXPECT_EQ(ratings_bytes(), file);

    record.entry_index = 3;   // no such entry: nothing is written anywhere
    // The disk is no longer full here, so the refusal comes from the index alone: three entries
    // have the indexes 0 to 2.
    EXPECT_EQ(run_ratings(record, RatingsMode::STORE_RESULT, "", RATINGS_FILE), RATINGS_NOT_WRITTEN);
    EXPECT_EQ(ratings_bytes(), file);
}

TEST_F(RatingFileTest, ANewPlayerWhoseEntryCannotBeWrittenIsNotChosen)
{
    const Bytes file = entries_rated({3000});
    write_ratings(file);
    // F1 and a name; after the 2-second message the list is back, without him: Esc leaves it.
    keys({KEY_F1, typed('N'), KEY_ENTER});
    // Keys typed while the message stands are thrown away, so Esc has to come after it, at tick
    // 60, to reach the list.
    keys({KEY_ESC}, 60);
    PlayerRecord record;
    {
        FullDisk full(10);
        // Two entries would take 42 bytes, more than the limit, so the new player is never stored.
        // The choice goes on after the message, and its result is that of the later Esc.
        EXPECT_EQ(choose(record), RATINGS_LEFT);
    }
    EXPECT_EQ(ratings_bytes(), file);
    // The second entry would stand in row 3, so an empty cell there shows that he was taken out of
    // the displayed list too.
    EXPECT_EQ(row_text(3, 6, 1), std::string(1, '\0')) << "the list shows one entry";
}

}  // namespace
