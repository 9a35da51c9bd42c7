/*
 * Forwards the key presses and releases a simulated player wants at the current tick to the
 * headless keyboard.
 */
#include "tools/levelplay/headless_typing.h"

void type_keys(HeadlessBackend& backend, SimulatedPlayer& player, const GameState& gs)
{
    const uint32_t now = backend.ticks();
    for (const KeyPress& key : player.keys_now(gs, now)) {
        if (key.down) {
            backend.key_down(now, key.usage);
        } else {
            backend.key_up(now, key.usage);
        }
    }
}
