/*
 * Decides which of the two players' inputs reach a machine's stream, and as what kind. queue asks
 * the two callbacks anew for each event; follow_match ties them to the running match, and without
 * them events pass with only the guest's characters held back. The checks depend on their order:
 * typing first, then releases to swallow, then the pause key.
 */
#include "game/net/shared_delivery.h"

#include "game/match/match_state.h"
#include "game/match/match_watch.h"
#include "game/net/lockstep.h"
#include "game/rules/game_state.h"
#include "platform/machine.h"
#include "platform/input/clock.h"
#include "platform/keyboard/key_sources.h"
#include "platform/keyboard/scan_codes.h"

void SharedDelivery::queue(InputStream& stream, const KeyboardLine& keyboard_line, int side, InputEvent event)
{
    const bool guest_types = typing_side_ && typing_side_() == GUEST_SIDE && !keyboard_line.installed();
    // Releases still pass, so a key the host held when the guest began to type does not stay down.
    if (guest_types && side == HOST_SIDE && event.kind != InputKind::KEY_UP) {
        return;
    }
    if (side == GUEST_SIDE && event.kind == InputKind::CHARACTER) {
        if (guest_types) {
            stream.queue(event);
        }
        return;
    }
    // Only the guest's events get here; his press goes in as the keyboard's own.
    if (guest_types && event.kind == InputKind::REMOTE_KEY) {
        stream.queue({event.at_ns, InputKind::KEY_DOWN, event.a, 0});
        return;
    }
    const uint8_t pause = pause_key_ ? pause_key_() : 0;
    const KeyCode* key = event.kind == InputKind::KEY_UP || event.kind == InputKind::KEY_DOWN ||
                                 event.kind == InputKind::KEY_REPEAT || event.kind == InputKind::REMOTE_KEY
                             ? find_key(event.a)
                             : nullptr;
    // Looked up before pause is tested, as the level may have ended between press and release.
    if (event.kind == InputKind::KEY_UP && swallowed_ups_.erase(event.a) > 0) {
        return;
    }
    if (pause != 0 && key != nullptr && key->prefix == KeyPrefix::NONE) {
        if (event.kind == InputKind::REMOTE_KEY && key->make == pause) {
            // The guest's copy of the host's pause key: pressed, and let go at the next poll.
            stream.queue({event.at_ns, InputKind::KEY_DOWN, event.a, 0});
            stream.queue({event.at_ns + POLL_NS, InputKind::KEY_UP, event.a, 0});
            return;
        }
        if (event.kind == InputKind::KEY_DOWN && remote_code(key->make) == pause) {
            // The host's copy of the guest's pause key.
            swallowed_ups_.insert(event.a);
            stream.queue({event.at_ns, InputKind::REMOTE_KEY, event.a, 0});
            return;
        }
    }
    stream.queue(event);
}

void SharedDelivery::follow_match(const GameState& gs, const MatchState& ms)
{
    // The lambda holds gs and ms by reference, so both must outlive this object's use of it.
    set_pause_key([&gs, &ms] {
        const bool playing = ms.level_count > 0 && ms.level_outcome == OUTCOME_NONE && machine().keyboard_line.installed();
        // The table's last entry is the pause key.
        return playing ? gs.keys[KEY_COUNT - 1] : uint8_t{0};
    });
    // The right player, who chooses his entry of the rating list, is the guest.
    set_typing_side([] { return typing_player() == 1 ? GUEST_SIDE : HOST_SIDE; });
}
