/*
 * Folds chosen fields of both states into one running 64-bit hash, each add continuing from the
 * result of the one before. Both machines must therefore add the same fields in the same order to
 * get comparable values.
 */
#include "game/net/state_hash.h"

#include <span>

#include "game/match/match_state.h"
#include "game/net/messages.h"
#include "game/rules/game_state.h"

namespace {

class Hasher {
public:
    // Takes the value's bytes as they lie in memory, so a pointer inside would bring in an address
    // that differs between machines.
    template <typename T>
    void add(const T& value)
    {
        // Field by field: the padding between a record's fields is not part of the state.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        hash_ = file_hash_continue(hash_, std::span<const uint8_t>(bytes, sizeof value));
    }
    uint64_t hash() const { return hash_; }

private:
    // Starts from the hash of no bytes.
    uint64_t hash_ = file_hash({});
};

}  // namespace

uint64_t state_hash(const GameState& gs, const MatchState& ms)
{
    Hasher h;
    h.add(gs.wells);
    h.add(gs.keys);
    h.add(gs.key_slot_1);
    h.add(gs.key_slot_2);
    h.add(gs.key_slot_3);
    h.add(gs.bombs);
    h.add(gs.reset_well_player);
    h.add(gs.next_shape);
    h.add(gs.rotation);
    h.add(gs.piece_column);
    h.add(gs.piece_row);
    h.add(gs.fall_ticks);
    h.add(gs.sound_on);
    h.add(gs.shape);
    h.add(gs.copies);
    h.add(gs.topped_out_player);
    h.add(gs.random_state);
    h.add(gs.well_origin);
    h.add(gs.speed_text);
    h.add(gs.players);
    h.add(gs.menu_key);
    h.add(gs.level_buffer);
    h.add(ms.score);
    h.add(ms.level_count);
    h.add(ms.level_index);
    h.add(ms.fall_deadline);
    h.add(ms.landing_player);
    h.add(ms.level_outcome);
    h.add(ms.sight_on);
    return h.hash();
}
