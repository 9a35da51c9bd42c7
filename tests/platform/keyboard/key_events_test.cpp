/*
 * Checks how key events become what a PC program reads: bytes at the keyboard line while a handler
 * is installed, words in the BIOS buffer otherwise. A table of the keyboard's keys gives the
 * expected bytes and words, and the fixture's machine receives presses, repeats, releases and
 * typed text by usage id. After each step the tests drain what arrived, so one key's output cannot
 * be taken for the next one's. The same table is held against KEY_CODES in both directions, and
 * further tests cover keys the keyboard lacks and text typed in other layouts.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/keyboard/key_events.h"
#include "platform/keyboard/scan_codes.h"

namespace {

// What the IBM PC keyboard sends and what the BIOS makes of it, written out key by key from the
// keyboard's own documentation rather than from our table. Keys are named as SDL names them.
struct KeyCase {
    const char* name;
    // Written as hex() prints them, two capital digits a byte with single spaces between, because
    // the comparison is between strings.
    const char* press;     // bytes on port 60h, hexadecimal
    const char* release;
    // The scan code is in the high byte and the character in the low one: A gives 1E61h, and 1E41h
    // with Shift. A key without a character, such as F1, has zero in the low byte.
    uint16_t bios;         // BIOS word without and with Shift, 0 for none
    uint16_t bios_shifted;
};

// For most keys the release is the press with the top bit set, 1Eh becoming 9Eh, and an E0h prefix
// stays as it is. PrintScreen sends two prefixed codes and releases them in reverse order. Pause
// sends its make and break together, so its release is empty. The keypad's digits stand for Num
// Lock off: 7 gives 4700h, the word of Home, and Shift turns it into 4737h, the digit.
constexpr KeyCase KEYBOARD[] = {
    {"Escape", "01", "81", 0x011B, 0x011B},
    {"F1", "3B", "BB", 0x3B00, 0x3B00}, {"F2", "3C", "BC", 0x3C00, 0x3C00},
    {"F3", "3D", "BD", 0x3D00, 0x3D00}, {"F4", "3E", "BE", 0x3E00, 0x3E00},
    {"F5", "3F", "BF", 0x3F00, 0x3F00}, {"F6", "40", "C0", 0x4000, 0x4000},
    {"F7", "41", "C1", 0x4100, 0x4100}, {"F8", "42", "C2", 0x4200, 0x4200},
    {"F9", "43", "C3", 0x4300, 0x4300}, {"F10", "44", "C4", 0x4400, 0x4400},
    {"F11", "57", "D7", 0x8500, 0x8500}, {"F12", "58", "D8", 0x8600, 0x8600},
    {"PrintScreen", "E0 2A E0 37", "E0 B7 E0 AA", 0, 0},
    {"ScrollLock", "46", "C6", 0, 0},
    {"Pause", "E1 1D 45 E1 9D C5", "", 0, 0},

    {"`", "29", "A9", 0x2960, 0x297E},
    {"1", "02", "82", 0x0231, 0x0221}, {"2", "03", "83", 0x0332, 0x0340},
    {"3", "04", "84", 0x0433, 0x0423}, {"4", "05", "85", 0x0534, 0x0524},
    {"5", "06", "86", 0x0635, 0x0625}, {"6", "07", "87", 0x0736, 0x075E},
    {"7", "08", "88", 0x0837, 0x0826}, {"8", "09", "89", 0x0938, 0x092A},
    {"9", "0A", "8A", 0x0A39, 0x0A28}, {"0", "0B", "8B", 0x0B30, 0x0B29},
    {"-", "0C", "8C", 0x0C2D, 0x0C5F}, {"=", "0D", "8D", 0x0D3D, 0x0D2B},
    {"Backspace", "0E", "8E", 0x0E08, 0x0E08},

    {"Tab", "0F", "8F", 0x0F09, 0x0F00},
    {"Q", "10", "90", 0x1071, 0x1051}, {"W", "11", "91", 0x1177, 0x1157},
    {"E", "12", "92", 0x1265, 0x1245}, {"R", "13", "93", 0x1372, 0x1352},
    {"T", "14", "94", 0x1474, 0x1454}, {"Y", "15", "95", 0x1579, 0x1559},
    {"U", "16", "96", 0x1675, 0x1655}, {"I", "17", "97", 0x1769, 0x1749},
    {"O", "18", "98", 0x186F, 0x184F}, {"P", "19", "99", 0x1970, 0x1950},
    {"[", "1A", "9A", 0x1A5B, 0x1A7B}, {"]", "1B", "9B", 0x1B5D, 0x1B7D},
    {"Return", "1C", "9C", 0x1C0D, 0x1C0D},

    {"CapsLock", "3A", "BA", 0, 0},
    {"A", "1E", "9E", 0x1E61, 0x1E41}, {"S", "1F", "9F", 0x1F73, 0x1F53},
    {"D", "20", "A0", 0x2064, 0x2044}, {"F", "21", "A1", 0x2166, 0x2146},
    {"G", "22", "A2", 0x2267, 0x2247}, {"H", "23", "A3", 0x2368, 0x2348},
    {"J", "24", "A4", 0x246A, 0x244A}, {"K", "25", "A5", 0x256B, 0x254B},
    {"L", "26", "A6", 0x266C, 0x264C}, {";", "27", "A7", 0x273B, 0x273A},
    {"'", "28", "A8", 0x2827, 0x2822}, {"\\", "2B", "AB", 0x2B5C, 0x2B7C},

    {"Left Shift", "2A", "AA", 0, 0},
    {"<102nd key>", "56", "D6", 0x565C, 0x567C},
    {"Z", "2C", "AC", 0x2C7A, 0x2C5A}, {"X", "2D", "AD", 0x2D78, 0x2D58},
    {"C", "2E", "AE", 0x2E63, 0x2E43}, {"V", "2F", "AF", 0x2F76, 0x2F56},
    {"B", "30", "B0", 0x3062, 0x3042}, {"N", "31", "B1", 0x316E, 0x314E},
    {"M", "32", "B2", 0x326D, 0x324D}, {",", "33", "B3", 0x332C, 0x333C},
    {".", "34", "B4", 0x342E, 0x343E}, {"/", "35", "B5", 0x352F, 0x353F},
    {"Right Shift", "36", "B6", 0, 0},

    {"Left Ctrl", "1D", "9D", 0, 0}, {"Left GUI", "E0 5B", "E0 DB", 0, 0},
    {"Left Alt", "38", "B8", 0, 0}, {"Space", "39", "B9", 0x3920, 0x3920},
    {"Right Alt", "E0 38", "E0 B8", 0, 0}, {"Right GUI", "E0 5C", "E0 DC", 0, 0},
    {"Application", "E0 5D", "E0 DD", 0, 0}, {"Right Ctrl", "E0 1D", "E0 9D", 0, 0},

    // The grey block gives the keypad's make codes after E0h and, through function 00h, the same
    // BIOS words as the keypad with Num Lock off.
    {"Insert", "E0 52", "E0 D2", 0x5200, 0x5200}, {"Home", "E0 47", "E0 C7", 0x4700, 0x4700},
    {"PageUp", "E0 49", "E0 C9", 0x4900, 0x4900}, {"Delete", "E0 53", "E0 D3", 0x5300, 0x5300},
    {"End", "E0 4F", "E0 CF", 0x4F00, 0x4F00}, {"PageDown", "E0 51", "E0 D1", 0x5100, 0x5100},
    {"Up", "E0 48", "E0 C8", 0x4800, 0x4800}, {"Left", "E0 4B", "E0 CB", 0x4B00, 0x4B00},
    {"Down", "E0 50", "E0 D0", 0x5000, 0x5000}, {"Right", "E0 4D", "E0 CD", 0x4D00, 0x4D00},

    {"Numlock", "45", "C5", 0, 0},
    {"Keypad /", "E0 35", "E0 B5", 0x352F, 0x352F}, {"Keypad *", "37", "B7", 0x372A, 0x372A},
    {"Keypad -", "4A", "CA", 0x4A2D, 0x4A2D}, {"Keypad +", "4E", "CE", 0x4E2B, 0x4E2B},
    {"Keypad Enter", "E0 1C", "E0 9C", 0x1C0D, 0x1C0D},
    {"Keypad 7", "47", "C7", 0x4700, 0x4737}, {"Keypad 8", "48", "C8", 0x4800, 0x4838},
    {"Keypad 9", "49", "C9", 0x4900, 0x4939}, {"Keypad 4", "4B", "CB", 0x4B00, 0x4B34},
    {"Keypad 5", "4C", "CC", 0x4C00, 0x4C35}, {"Keypad 6", "4D", "CD", 0x4D00, 0x4D36},
    {"Keypad 1", "4F", "CF", 0x4F00, 0x4F31}, {"Keypad 2", "50", "D0", 0x5000, 0x5032},
    {"Keypad 3", "51", "D1", 0x5100, 0x5133}, {"Keypad 0", "52", "D2", 0x5200, 0x5230},
    {"Keypad .", "53", "D3", 0x5300, 0x532E},
};

uint16_t usage_of(const KeyCase& key)
{
    // SDL has no name for the 102nd key (between left Shift and Z); its usage id is 64h.
    if (std::string(key.name) == "<102nd key>") {
        return 0x64;
    }
    // SDL's scancodes have the numbers of the USB keyboard usage ids, so the cast is the whole
    // conversion. A name that SDL does not know comes back as 0.
    return static_cast<uint16_t>(SDL_GetScancodeFromName(key.name));
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (uint8_t byte : bytes) {
        // Two digits and the closing zero need three characters, so each byte fits.
        char text[4];
        std::snprintf(text, sizeof text, "%02X", byte);
        // The space goes before every byte but the first: E0h and 52h give "E0 52", and no bytes
        // give an empty string.
        out += out.empty() ? "" : " ";
        out += text;
    }
    return out;
}

// Gives each test a freshly booted machine with no handler, so keys go to the BIOS until install()
// is called.
class KeyEvents : public ::testing::Test {
protected:
    void SetUp() override { boot_machine(backend_); }

    void install() { machine().keyboard_line.install([this](uint8_t byte) { bytes_.push_back(byte); }); }
    std::string take_bytes()
    {
        std::string out = hex(bytes_);
        // Taking empties the list, so the next comparison sees only the bytes sent after this one.
        bytes_.clear();
        return out;
    }
    std::vector<uint16_t> take_words()
    {
        std::vector<uint16_t> words;
        // Popping until nothing is left also brings out surplus words, which a single read would
        // miss.
        while (machine().bios_keyboard.available()) {
            words.push_back(machine().bios_keyboard.pop());
        }
        return words;
    }

    HeadlessBackend backend_;
    std::vector<uint8_t> bytes_;
};

TEST_F(KeyEvents, EveryKeySendsItsScanCodesWhileTheHandlerIsInstalled)
{
    install();
    for (const KeyCase& key : KEYBOARD) {
        SCOPED_TRACE(key.name);
        const uint16_t usage = usage_of(key);
        // Zero is no key. Going on with it would blame the scan code table for a name that could
        // not be looked up.
        ASSERT_NE(usage, 0) << "SDL does not know the name";
        key_pressed(machine(), usage, false);
        EXPECT_EQ(take_bytes(), key.press);
        // The keyboard's auto-repeat sends the make code again, with no release between; Pause,
        // whose release is in its make sequence, is sent once however long it is held.
        key_repeated(machine(), usage, true);
        EXPECT_EQ(take_bytes(), std::string(key.name) == "Pause" ? "" : key.press);
        key_released(machine(), usage);
        EXPECT_EQ(take_bytes(), key.release);
    }
    // Looked at once after all the keys, since a word that any of them had left would still be in
    // the buffer.
    EXPECT_TRUE(take_words().empty()) << "the BIOS buffer must get nothing while the handler runs";
}

TEST_F(KeyEvents, EveryKeyGivesItsBiosWordWithoutAHandler)
{
    for (const KeyCase& key : KEYBOARD) {
        SCOPED_TRACE(key.name);
        const uint16_t usage = usage_of(key);
        // First without Shift, then with it, in the order of the two expected words. The releases
        // are there to show that they add no word of their own.
        key_pressed(machine(), usage, false);
        key_released(machine(), usage);
        key_pressed(machine(), usage, true);
        key_released(machine(), usage);
        std::vector<uint16_t> expected;
        // A key marked 0, such as CapsLock, must leave the buffer empty; it does not deliver a
        // word of value zero.
        for (uint16_t word : {key.bios, key.bios_shifted}) {
            if (word != 0) {
                expected.push_back(word);
            }
        }
        EXPECT_EQ(take_words(), expected);
    }
}

TEST_F(KeyEvents, TheTableHoldsExactlyTheKeysOfTheKeyboard)
{
    std::set<uint16_t> documented;
    for (const KeyCase& key : KEYBOARD) {
        // The insertion fails on a usage already present, which catches a key listed twice or two
        // names that lead to the same id.
        EXPECT_TRUE(documented.insert(usage_of(key)).second) << key.name << " twice";
    }
    std::set<uint16_t> table;
    for (const KeyCode& key : KEY_CODES) {
        EXPECT_TRUE(table.insert(key.usage).second) << "usage " << key.usage << " twice";
    }
    // Equality works both ways: a key missing from KEY_CODES fails here, and so does one added
    // there without its row above.
    EXPECT_EQ(table, documented);
}

TEST_F(KeyEvents, KeysThePcKeyboardLacksGiveNothing)
{
    constexpr uint16_t UNKNOWN[] = {0x00, 0x32 /* non-US # */, 0x66 /* Power */, 0x68 /* F13 */, 0xE8};
    install();
    for (uint16_t usage : UNKNOWN) {
        key_pressed(machine(), usage, false);
        key_released(machine(), usage);
    }
    EXPECT_EQ(take_bytes(), "");
    // With the handler gone the BIOS would be the one to receive a word, so the same ids are tried
    // again on that route.
    machine().keyboard_line.remove();
    for (uint16_t usage : UNKNOWN) {
        key_pressed(machine(), usage, false);
    }
    EXPECT_TRUE(take_words().empty());
}

TEST_F(KeyEvents, TypedTextArrivesInCodePage866WithTheScanCodeOfItsKey)
{
    // The key gives the high byte and the text the low one, each on its own: usage 04h is the A
    // key with scan code 1Eh, and in code page 866 the Russian ef is E4h, so the word is 1EE4h.
    struct TextCase {
        uint16_t usage;
        const char* utf8;
        std::vector<uint16_t> words;
    };
    const TextCase cases[] = {
        {0x04, "a", {0x1E61}},
        {0x04, "ф", {0x1EE4}},          // Russian layout: the A key types ef
        {0x33, "Ж", {0x2786}},
        {0x35, "ё", {0x29F1}},
        {0x35, "Ё", {0x29F0}},
        {0x1C, "№", {0x15FC}},
        {0x08, "€", {}},                 // code page 866 has no euro sign
        {0x00, "zя€!", {0x007A, 0x00EF, 0x0021}},   // typed by no known key
    };
    // In the last case no key is known, so the scan code is 0. Its euro sign is left out while the
    // characters before and after it still arrive, giving three words from four characters.
    for (const TextCase& text : cases) {
        SCOPED_TRACE(text.utf8);
        text_typed(machine(), text.usage, text.utf8);
        EXPECT_EQ(take_words(), text.words);
    }
    install();
    text_typed(machine(), 0x04, "a");
    EXPECT_TRUE(take_words().empty()) << "typed text must not reach the BIOS while the handler runs";
}

// Keys whose character depends on the layout leave it to the typed text; the others keep the word
// from the table. Space (2Ch) and the 102nd key (64h) count as layout keys. Return (28h) and the
// keypad's slash (54h) do not, though they have characters too. Usage 0 counts as typing text, so
// input that comes from no known key is not lost.
TEST_F(KeyEvents, OnlyLayoutKeysTakeTheirCharacterFromTypedText)
{
    constexpr struct {
        uint16_t usage;
        bool types_text;
    } CASES[] = {
        {0x04, true}, {0x27, true}, {0x2C, true}, {0x38, true}, {0x64, true}, {0x00, true},
        {0x28, false}, {0x29, false}, {0x2A, false}, {0x2B, false}, {0x52, false},
        {0x55, false}, {0x57, false}, {0x5F, false}, {0x54, false}, {0xE1, false},
    };
    for (const auto& c : CASES) {
        EXPECT_EQ(key_types_text(c.usage), c.types_text) << "usage " << c.usage;
    }
}

}  // namespace
