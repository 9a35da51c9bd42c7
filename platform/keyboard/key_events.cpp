/*
 * Sends keys and typed text to one of two receivers, chosen anew at each call by whether the
 * program's keyboard handler is installed. With it, presses and releases go down the keyboard line
 * as bytes; without it, key_pressed and character_typed push BIOS words. A usage id the key table
 * lacks may still be a source's key, and remote keys reach the line alone.
 */
#include "platform/keyboard/key_events.h"

#include "platform/codepage/cp866.h"
#include "platform/keyboard/key_sources.h"
#include "platform/keyboard/scan_codes.h"

namespace {

void send(Machine& machine, const ScanBytes& scan)
{
    for (int i = 0; i < scan.count; ++i) {
        machine.keyboard_line.interrupt(scan.bytes[static_cast<size_t>(i)]);
    }
}

// A key no keyboard has: its byte, when it is a source's, goes down the line at its press while
// the program's routine takes bytes; its release sends nothing.
void press_source_key(Machine& machine, uint16_t usage)
{
    // Usage 1F8h gives the byte F8h; a number that is no source's gives 0 and is ignored.
    const uint8_t code = source_key_code(usage);
    if (code != 0 && machine.keyboard_line.installed()) {
        machine.keyboard_line.interrupt(code);
    }
}

}  // namespace

void key_pressed(Machine& machine, uint16_t usage, bool shift)
{
    const KeyCode* key = find_key(usage);
    if (key == nullptr) {
        press_source_key(machine, usage);
        return;
    }
    if (machine.keyboard_line.installed()) {
        send(machine, make_bytes(*key));
        return;
    }
    if (const uint16_t word = bios_word(*key, shift); word != 0) {
        machine.bios_keyboard.push(word);
    }
}

void key_repeated(Machine& machine, uint16_t usage, bool shift)
{
    const KeyCode* key = find_key(usage);
    // The null test also keeps a source's key from repeating: its byte goes out at the press only.
    if (key != nullptr && key->prefix != KeyPrefix::PAUSE) {
        key_pressed(machine, usage, shift);
    }
}

void key_released(Machine& machine, uint16_t usage)
{
    const KeyCode* key = find_key(usage);
    if (key != nullptr && machine.keyboard_line.installed()) {
        send(machine, break_bytes(*key));
    }
}

void remote_key_pressed(Machine& machine, uint16_t usage)
{
    const KeyCode* key = find_key(usage);
    if (key == nullptr || !machine.keyboard_line.installed()) {
        return;
    }
    // The lookup uses the make code without the prefix, so a grey arrow and the keypad key that
    // shares its make code arrive as the same remote code.
    if (const uint8_t code = remote_code(key->make); code != 0) {
        machine.keyboard_line.interrupt(code);
    }
}

bool key_types_text(uint16_t usage)
{
    const KeyCode* key = find_key(usage);
    // A key the table lacks has no BIOS word of its own, so its character must come from text.
    return key == nullptr || key->layout;
}

void character_typed(Machine& machine, uint16_t usage, uint8_t cp866)
{
    if (machine.keyboard_line.installed()) {
        return;
    }
    const KeyCode* key = find_key(usage);
    const uint8_t scan = key == nullptr ? 0 : key->bios_scan;
    machine.bios_keyboard.push(static_cast<uint16_t>(scan << 8 | cp866));
}

void text_typed(Machine& machine, uint16_t usage, const char* utf8)
{
    for (const char code : cp866_from_utf8(utf8)) {
        character_typed(machine, usage, static_cast<uint8_t>(code));
    }
}
