/*
 * Feeds scripted keys through Fumbles and checks which come out: all of them for a shape, all but
 * the sideways steps for a wasted bomb. typed() sends one piece look by look and joins what
 * passes, and same() compares that with the keys expected. One Fumbles object serves many pieces
 * in a row, and wasted() counts over all of them.
 */
#include "game/computer/fumbles.h"

#include <gtest/gtest.h>

namespace {

constexpr PlayerKeys KEYS = {1, 2, 3, 4};   // left, rotate, right, down
constexpr KeyPress down(uint16_t key) { return {key, true}; }
constexpr KeyPress up(uint16_t key) { return {key, false}; }

Strength slips(int waste_percent)
{
    // A changed copy of the strongest strength: at 0 or 100 percent chance has no say, so exact
    // keys can be expected.
    Strength strength = strength_of(STRONGEST_STRENGTH);
    strength.bomb_waste_percent = waste_percent;
    return strength;
}

// A piece's keys as the typist sends them, one look at a time: rotate, two steps left, the drop.
std::vector<KeyPress> typed(Fumbles& fumbles, int piece, bool bomb)
{
    // A release comes one look after its press, so a step dropped in one look must lose its
    // release in the next as well.
    const std::vector<std::vector<KeyPress>> looks = {{down(2)}, {up(2), down(1)}, {up(1), down(1)}, {up(1), down(4)}, {up(4)}};
    std::vector<KeyPress> passed;
    for (const std::vector<KeyPress>& look : looks) {
        for (const KeyPress& key : fumbles.pass(look, piece, bomb)) {
            passed.push_back(key);
        }
    }
    return passed;
}

bool same(const std::vector<KeyPress>& a, const std::vector<KeyPress>& b)
{
    // With both ends given, lists of different length are unequal, so a key missing at the end
    // shows too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const KeyPress& x, const KeyPress& y) { return x.usage == y.usage && x.down == y.down; });
}

TEST(FumblesTest, ASureHandTypesEveryKey)
{
    Fumbles fumbles(slips(0), KEYS, 1);
    const std::vector<KeyPress> all = {down(2), up(2), down(1), up(1), down(1), up(1), down(4), up(4)};
    EXPECT_TRUE(same(typed(fumbles, 1, false), all));
    EXPECT_TRUE(same(typed(fumbles, 2, true), all));
}

TEST(FumblesTest, AShapeIsNeverFumbled)
{
    Fumbles fumbles(slips(100), KEYS, 1);
    EXPECT_TRUE(same(typed(fumbles, 1, false), {down(2), up(2), down(1), up(1), down(1), up(1), down(4), up(4)}));
    EXPECT_EQ(fumbles.wasted(), 0);
}

TEST(FumblesTest, AWastedBombLosesEveryStepAndKeepsItsDrop)
{
    Fumbles fumbles(slips(100), KEYS, 1);
    EXPECT_TRUE(same(typed(fumbles, 1, true), {down(2), up(2), down(4), up(4)}));
    EXPECT_EQ(fumbles.wasted(), 1);
}

TEST(FumblesTest, WastesAsOftenAsTheStrengthSaysAndTheSameWayForTheSameSeed)
{
    constexpr int PIECES = 4000;
    const Strength& beginner = strength_of(WEAKEST_STRENGTH);
    Fumbles first(beginner, KEYS, 7), again(beginner, KEYS, 7), other(beginner, KEYS, 8);
    bool differs = false;
    for (int piece = 1; piece <= PIECES; ++piece) {
        const bool bomb = piece % 2 == 0;
        const std::vector<KeyPress> a = typed(first, piece, bomb);
        EXPECT_TRUE(same(a, typed(again, piece, bomb)));
        // Once a difference is found, other is fed no more; nothing reads it afterwards.
        differs = differs || !same(a, typed(other, piece, bomb));
    }
    EXPECT_TRUE(differs);
    // Only the even pieces are bombs, 2000 of 4000, so 3 points either way are 60 bombs.
    EXPECT_NEAR(first.wasted() * 100.0 / (PIECES / 2), beginner.bomb_waste_percent, 3);
}

}  // namespace
