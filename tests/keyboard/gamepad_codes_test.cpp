/*
 * Gathers the bytes that the key table's makes and breaks send, then turns pad and control pairs
 * into codes and back to show that the two sets stay apart.
 */
#include "platform/gamepad_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every byte a key sends, as the keyboard line carries it.
std::set<uint8_t> keyboard_bytes()
{
    std::set<uint8_t> bytes;
    for (const KeyCode& key : KEY_CODES) {
        for (const ScanBytes& sent : {make_bytes(key), break_bytes(key)}) {
            // Only the first count bytes belong to the sequence; each goes in singly, prefixes
            // included.
            bytes.insert(sent.bytes.begin(), sent.bytes.begin() + sent.count);
        }
    }
    return bytes;
}

TEST(GamepadCodes, EachControlOfBothPadsHasAByteOfItsOwnThatNoKeySends)
{
    const std::set<uint8_t> sent_by_keys = keyboard_bytes();
    std::set<uint8_t> seen;
    for (int pad = 0; pad < GAMEPADS; ++pad) {
        for (int control = 0; control < GAMEPAD_CONTROLS; ++control) {
            const uint8_t code = gamepad_code(pad, control);
            EXPECT_NE(code, 0);
            EXPECT_EQ(sent_by_keys.count(code), 0u) << int(code);
            // insert reports false in second when an earlier pair already had this code.
            EXPECT_TRUE(seen.insert(code).second) << "twice: " << int(code);
            EXPECT_EQ(gamepad_control(code).pad, pad);
            EXPECT_EQ(gamepad_control(code).control, control);
        }
    }
    // The loop above never calls is_gamepad_code, so its refusal of key bytes is checked here.
    for (const uint8_t byte : sent_by_keys) {
        EXPECT_FALSE(is_gamepad_code(byte)) << int(byte);
    }
}

}  // namespace
