/*
 * Filters a typist's keys, dropping the sideways presses of a wasted bomb and their releases; pass
 * decides once for a piece and keeps to it until the count changes.
 */
#include "game/computer/fumbles.h"

namespace {

constexpr int PERCENT = 100;

}  // namespace

bool Fumbles::chance(int percent) { return std::uniform_int_distribution<int>(0, PERCENT - 1)(random_) < percent; }

bool Fumbles::loses(const KeyPress& key)
{
    if (!key.down) {
        // Does not ask wasting_, so a release that comes after the next piece has begun is still
        // dropped.
        const bool lost = key.usage == lost_;
        lost_ = lost ? 0 : lost_;
        return lost;
    }
    if (wasting_ && (key.usage == keys_.left || key.usage == keys_.right)) {
        lost_ = key.usage;
        return true;
    }
    return false;
}

std::vector<KeyPress> Fumbles::pass(const std::vector<KeyPress>& keys, int pieces, bool bomb)
{
    if (pieces != pieces_) {
        pieces_ = pieces;
        wasting_ = bomb && chance(waste_percent_);
        wasted_ += wasting_;
    }
    std::vector<KeyPress> passed;
    for (const KeyPress& key : keys) {
        if (!loses(key)) {
            passed.push_back(key);
        }
    }
    return passed;
}
