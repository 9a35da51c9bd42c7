#include "match_fixture.h"

namespace {

constexpr uint16_t BIOS_DOWN = 0x5000, BIOS_ENTER = 0x1C0D, BIOS_ESC = 0x011B;

class KeyDefinitionTest : public MatchTest {
protected:
    void SetUp() override
    {
        write_levels({level_record({}, 5)});
        start_up_game();
        // DEFINE KEYS is the fourth item.
        for (uint32_t tick : {2, 3, 4}) {
            backend.bios_key(tick, BIOS_DOWN);
        }
        backend.bios_key(5, BIOS_ENTER);
    }
};

TEST_F(KeyDefinitionTest, TakesTenDifferentKeysAndRefusesOnesAlreadyTaken)
{
    // Rows 0..3 as planned; then A again (taken by row 1) and the keypad 4, which the game cannot
    // tell from the grey Left arrow that row 5 gets next, so that row 6 refuses it too.
    tap(10, usage::Q);
    tap(12, usage::A);
    tap(14, usage::W);
    tap(16, usage::D);
    tap(18, usage::S);
    tap(20, usage::LEFT);
    tap(22, usage::A);      // refused for row 6
    tap(24, usage::KP_4);   // the same key as Left: refused
    tap(26, usage::UP);
    tap(28, usage::RIGHT);
    tap(30, usage::DOWN);
    tap(32, usage::P);
    take_text_snapshots({8, 21, 25});
    // Back in the menu the BIOS keyboard works again: down to EXIT and Enter.
    backend.bios_key(40, BIOS_DOWN);
    backend.bios_key(42, BIOS_ENTER);
    ASSERT_TRUE(run_menu());
    EXPECT_EQ(gs->keys, MATCH_SCAN_CODES);

    const TextScreen& first = snapshots.at(8);
    EXPECT_EQ(text_row(first, 8, 28, 19), "TO LEAVE OFF PLAY: ");
    EXPECT_EQ(text_row(first, 9, 28, 19), "LEFT  PLAYER: LEFT ");
    EXPECT_EQ(text_row(first, 10, 40, 6), "ROTATE");
    EXPECT_EQ(text_row(first, 11, 40, 6), " RIGHT");
    EXPECT_EQ(text_row(first, 12, 40, 6), " DOWN ");
    EXPECT_EQ(text_row(first, 13, 28, 19), "RIGHT PLAYER: LEFT ");
    EXPECT_EQ(text_row(first, 16, 40, 6), " DOWN ");
    EXPECT_EQ(text_row(first, 17, 28, 19), "PAUSE :            ");
    EXPECT_EQ(first.character(49, 8), 0x11);
    EXPECT_EQ(first.attribute(49, 8), 0xB0);
    EXPECT_EQ(first.attribute(49, 9), 0x30);
    EXPECT_EQ(first.character(49, 9), 0);
    // The cyan panel inside a blue border on magenta.
    EXPECT_EQ(first.attribute(27, 8), 0x30);
    EXPECT_EQ(first.attribute(26, 8), 0x10);
    EXPECT_EQ(first.attribute(25, 7), 0x10);
    EXPECT_EQ(first.attribute(24, 7), 0x50);
    EXPECT_EQ(first.attribute(54, 18), 0x10);

    // Six keys done, the seventh row waits (after the refusals too).
    for (const uint32_t tick : {21u, 25u}) {
        const TextScreen& screen = snapshots.at(tick);
        for (int row = 8; row <= 13; ++row) {
            EXPECT_EQ(text_row(screen, row, 49, 4), "WELL") << "row " << row << " at tick " << tick;
        }
        EXPECT_EQ(screen.character(49, 14), 0x11);
        EXPECT_EQ(screen.attribute(49, 14), 0xB0);
        EXPECT_EQ(screen.attribute(49, 13), 0x30);
    }
    EXPECT_FALSE(machine().keyboard_line.installed());
}

TEST_F(KeyDefinitionTest, TheMenuComesBackWithDefineKeysHighlighted)
{
    define_match_keys(10);
    take_text_snapshots({40});
    backend.bios_key(50, BIOS_ESC);
    ASSERT_TRUE(run_menu());
    const TextScreen& menu = snapshots.at(40);
    EXPECT_EQ(text_row(menu, 14, 34, 11), "DEFINE KEYS");
    EXPECT_EQ(menu.attribute(33, 14), 0x07);
    EXPECT_EQ(menu.attribute(33, 11), 0x30);
    EXPECT_EQ(menu.attribute(0, 0), 0x50);
}

}  // namespace
