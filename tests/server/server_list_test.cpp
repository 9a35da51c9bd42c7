#include <cstring>

#include "game/ratings/rating_list.h"
#include "game/ratings/rating_print.h"
#include "game/ratings/server_list.h"
#include "server/store/list_file.h"
#include "tests/ratings/ratings_fixture.h"

namespace {

constexpr char LIST_TITLE[] = "  RATING - LIST  ";

static_assert(LIST_FILE_ENTRY_BYTES == RATING_ENTRY_SIZE && STORED_NAME_BYTES == RATING_NAME_SIZE &&
              LIST_FILE_MOST_ENTRIES == MAX_RATING_ENTRIES);

std::vector<uint8_t> screen()
{
    const uint8_t* memory = machine().video.text.memory();
    return {memory, memory + TextScreen::BYTES};
}

ListEntry listed(const char* name, int16_t rating)
{
    ListEntry entry;
    std::memcpy(entry.name.data(), name, std::strlen(name));
    entry.rating = rating;
    return entry;
}

class ServerListTest : public RatingsTest {};

// The server's entries in the game's own screen: cell for cell, texts and colours, what the game
// shows for a rating file of the same players.
TEST_F(ServerListTest, TheServersListIsTheGamesOwnListScreenWithTheServersEntries)
{
    std::vector<ListEntry> entries = {listed("ada", 2040), listed("bob", 2014), listed("\x80\xA4\xA0", -7)};
    for (int i = 0; i < 70; ++i) {   // past the first page
        entries.push_back(listed(("p" + std::to_string(i)).c_str(), static_cast<int16_t>(-100 - i)));
    }
    const std::vector<uint8_t> sent = list_file_of(entries);
    const std::optional<RatingList> list = server_rating_list(sent, 2027);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->entry_count, 73);
    for (int i = 0; i < list->entry_count; ++i) {
        EXPECT_EQ(entry_rating(*list, i), entries[i].rating) << i;
        EXPECT_EQ(std::memcmp(entry_bytes(*list, i), entries[i].name.data(), RATING_NAME_SIZE), 0) << i;
    }

    boot_machine(backend);
    // Every screen the list shows while the keys page on and leave.
    std::vector<std::vector<uint8_t>> shown;
    backend.on_time = [&] {
        if (shown.empty() || shown.back() != screen()) {
            shown.push_back(screen());
        }
    };
    keys({KEY_PAGE_DOWN, KEY_ESC}, backend.ticks() + 1);
    show_list_screen(*list, LIST_TITLE);
    const std::vector<std::vector<uint8_t>> from_server = shown;

    // The game's own file of those entries, shown by the game's own call.
    write_ratings(sent);
    shown.clear();
    keys({KEY_PAGE_DOWN, KEY_ESC}, backend.ticks() + 1);
    PlayerRecord unused;
    run_ratings(unused, RatingsMode::SHOW_LIST, LIST_TITLE, RATINGS_FILE);
    EXPECT_EQ(row_text(0, 31, 17), LIST_TITLE);
    ASSERT_GE(from_server.size(), 2u) << "both pages";
    EXPECT_EQ(from_server, shown);
}

// Printed as the game prints its own list from the choosing screen (F2): the same sheets.
TEST_F(ServerListTest, TheServersListPrintsAsTheGamesOwn)
{
    std::vector<ListEntry> entries = {listed("\x80\xA4\xA0", 2040)};
    for (int i = 0; i < 40; ++i) {
        entries.push_back(listed(("p" + std::to_string(i)).c_str(), static_cast<int16_t>(2000 - 3 * i)));
    }
    const std::vector<uint8_t> sent = list_file_of(entries);
    std::string printed;
    machine().printer.on_send = [&](uint8_t byte) { printed += static_cast<char>(byte); };
    keys({KEY_ENTER}, backend.ticks() + 1, 10);
    print_rating_list(*server_rating_list(sent, 2027), LIST_TITLE);
    const std::string from_server = printed;

    write_ratings(sent);
    printed.clear();
    keys({KEY_F2, KEY_ENTER, KEY_ESC}, backend.ticks() + 1, 10);
    PlayerRecord record;
    ASSERT_EQ(choose(record, LIST_TITLE), RATINGS_LEFT);
    EXPECT_NE(from_server.find("p39"), std::string::npos);
    EXPECT_EQ(from_server, printed);
}

TEST_F(ServerListTest, BytesThatAreNoListAreRefused)
{
    EXPECT_EQ(server_rating_list(std::vector<uint8_t>(20), 2027), std::nullopt);
    EXPECT_EQ(server_rating_list(std::vector<uint8_t>(22), 2027), std::nullopt);
    EXPECT_EQ(server_rating_list(std::vector<uint8_t>(1000 * RATING_ENTRY_SIZE), 2027), std::nullopt);
    EXPECT_EQ(server_rating_list(std::vector<uint8_t>(999 * RATING_ENTRY_SIZE), 2027)->entry_count, 999);
    EXPECT_EQ(server_rating_list({}, 2027)->entry_count, 0);
    // The server sends no more than a rating file holds.
    EXPECT_EQ(list_file_of(std::vector<ListEntry>(1200)).size(), 999 * RATING_ENTRY_SIZE);
}

}  // namespace
