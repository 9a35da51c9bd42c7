/*
 * Holds the browsers' key names against the PC keyboard's key codes, with the usage number as the
 * link between the two tables. One test walks both tables and checks each against the other; the
 * second looks up chosen names and expects fixed usages, or 0 where there is no key.
 */
#include "platform/web/dom_key_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/keyboard/scan_codes.h"

namespace {

TEST(DomKeyCodes, EveryKeyOfThePcKeyboardHasItsBrowserNameAndEveryNameAKey)
{
    std::set<uint16_t> named;
    std::set<std::string_view> codes;
    for (const DomKey& key : DOM_KEYS) {
        EXPECT_NE(find_key(key.usage), nullptr) << key.code << " names a key the PC keyboard lacks";
        EXPECT_TRUE(codes.insert(key.code).second) << key.code << " twice";
        // Two names may share a usage, as MetaLeft and OSLeft share 0xE3 below, so a repeat here
        // is no fault; only the names must be unique.
        named.insert(key.usage);
    }
    for (const KeyCode& key : KEY_CODES) {
        EXPECT_TRUE(named.contains(key.usage)) << "usage " << key.usage << " has no browser name";
    }
}

// Where a name could go wrong: keys whose browser names say little of their place.
TEST(DomKeyCodes, NamesFindTheirKeysByPlace)
{
    const struct {
        std::string_view code;
        uint16_t usage;
    } cases[] = {
        {"KeyQ", 0x14},          {"Digit0", 0x27},       {"Backquote", 0x35}, {"IntlBackslash", 0x64},
        {"Backslash", 0x31},     {"ArrowLeft", 0x50},    {"ArrowUp", 0x52},   {"NumpadEnter", 0x58},
        {"Numpad0", 0x62},       {"NumpadDecimal", 0x63}, {"Pause", 0x48},    {"AltRight", 0xE6},
        {"MetaLeft", 0xE3},      {"OSLeft", 0xE3},       {"ContextMenu", 0x65},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usage_of_dom_code(c.code), c.usage) << c.code;
    }
    for (std::string_view lacking : {"", "F13", "Lang1", "AudioVolumeUp", "keya", "Unidentified"}) {
        EXPECT_EQ(usage_of_dom_code(lacking), 0) << lacking;
    }
}

}  // namespace
