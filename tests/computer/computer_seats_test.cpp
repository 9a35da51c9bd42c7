#include "game/computer/computer_seats.h"

#include <cstring>

#include "game/computer/computer_keys.h"
#include "game/devices/keyboard_capture.h"
#include "game/match/seats.h"
#include "game/ratings/rating_file.h"
#include "platform/keyboard/key_events.h"
#include "tests/match/match_fixture.h"

namespace {

constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D, BIOS_Y = 0x1579;

class ComputerSeatsTest : public MatchTest {
protected:
    void sit(ComputerSide side, bool rated = false)
    {
        Options chosen;
        chosen.computer = side;
        chosen.rated_against_computer = rated;
        set_options(chosen);
        set_seats(computer_seats(chosen));
        write_levels({level_record({}, 5)});
        start_up_game();
    }
    void TearDown() override
    {
        set_options(Options{});
        set_seats(two_people());
    }
    // DEFINE KEYS from the menu at tick 2, back in the menu EXIT at tick 40.
    void define_keys_from_menu()
    {
        for (uint32_t tick : {2, 3, 4}) {
            backend.bios_key(tick, BIOS_DOWN);
        }
        backend.bios_key(5, BIOS_ENTER);
        backend.bios_key(40, BIOS_DOWN);
        backend.bios_key(42, BIOS_ENTER);
    }
};

TEST_F(ComputerSeatsTest, AskOnlyForThePersonsKeysAndGiveTheComputerItsCodes)
{
    sit(ComputerSide::RIGHT);
    define_keys_from_menu();
    // Leave play, the left player's four, pause: the computer's rows wait for nothing.
    uint32_t tick = 10;
    for (const uint16_t key : {usage::Q, usage::A, usage::W, usage::D, usage::S, usage::P}) {
        tap(tick, key);
        tick += 2;
    }
    take_text_snapshots({9, 19});
    ASSERT_TRUE(run_menu());
    const KeyTable expected = {0x10, 0x1E, 0x11, 0x20, 0x1F, 0xFC, 0xFD, 0xFE, 0xFF, 0x19};
    EXPECT_EQ(gs->keys, expected);
    const TextScreen& first = snapshots.at(9);
    EXPECT_EQ(first.character(49, 8), 0x11);
    EXPECT_EQ(first.attribute(49, 8), 0xB0);
    // After the left player's DOWN the computer's rows are marked and PAUSE is asked at once.
    const TextScreen& pause = snapshots.at(19);
    for (int row = 8; row <= 12; ++row) {
        EXPECT_EQ(text_row(pause, row, 49, 4), "WELL") << row;
    }
    for (int row = 13; row <= 16; ++row) {
        EXPECT_EQ(text_row(pause, row, 49, 4), "COMP") << row;
        EXPECT_EQ(pause.attribute(49, row), 0x30) << row;
    }
    EXPECT_EQ(pause.character(49, 17), 0x11);
    EXPECT_EQ(pause.attribute(49, 17), 0xB0);
}

TEST_F(ComputerSeatsTest, AskNothingWhenTheComputerPlaysBothWells)
{
    sit(ComputerSide::BOTH);
    define_keys_from_menu();
    ASSERT_TRUE(run_menu());
    const KeyTable expected = {ESC_MAKE_CODE, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, P_MAKE_CODE};
    EXPECT_EQ(gs->keys, expected);
}

std::vector<uint8_t> rating_entry(const char* name, int16_t rating)
{
    std::vector<uint8_t> entry(RATING_ENTRY_SIZE, 0);
    std::memcpy(entry.data(), name, std::strlen(name));
    write_be16(entry.data() + RATING_FIELDS_OFFSET, rating);
    return entry;
}

TEST_F(ComputerSeatsTest, ARatedMatchPutsTheComputerOfItsStrengthIntoTheListOnce)
{
    sit(ComputerSide::LEFT, true);
    play_directory.write("ratings.dat", rating_entry("Anna", 100));
    // The list has "Computer 3" on top, at the year's rating: the person goes down to his name,
    // chooses it and says yes; the second time he does the same.
    for (const uint32_t tick : {2u, 30u}) {
        backend.bios_key(tick, BIOS_DOWN);
        backend.bios_key(tick + 2, BIOS_ENTER);
        backend.bios_key(tick + 4, BIOS_Y);
    }
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(seats().choose_players(*gs)) << round;
        EXPECT_STREQ(gs->players[0].name, "Computer 3");
        EXPECT_EQ(gs->players[0].rating, 2026);
        EXPECT_EQ(gs->players[0].entry_index, 0);
        EXPECT_STREQ(gs->players[1].name, "Anna");
        EXPECT_EQ(gs->players[1].entry_index, 1);
        RatingList list;
        ASSERT_TRUE(load_rating_list(RATINGS_FILE, list));
        EXPECT_EQ(list.entry_count, 2);
    }
}

}  // namespace

namespace {

// The computer's keys on the line: each press its byte, taken by the game's routine as a key, no
// release at all; the keyboard's break codes are still passed over.
TEST_F(ComputerSeatsTest, TheComputersBytesAreKeyPressesOnTheLine)
{
    install_keyboard_handler(*gs);
    key_pressed(machine(), source_key_usage(0xFC), false);
    key_released(machine(), source_key_usage(0xFC));
    keyboard_handler(*gs, 0x9E);   // the release of A
    key_pressed(machine(), source_key_usage(0xF8), false);
    key_pressed(machine(), 0x1F7, false);   // below the computer's range: no source has it
    remove_keyboard_handler();
    EXPECT_EQ(gs->key_slot_1, 0xFC);
    EXPECT_EQ(gs->key_slot_2, 0xF8);
    EXPECT_EQ(gs->key_slot_3, 0);
    // Without the game's routine the BIOS gets nothing of them.
    key_pressed(machine(), source_key_usage(0xFC), false);
    EXPECT_FALSE(machine().bios_keyboard.available());
}

}  // namespace
