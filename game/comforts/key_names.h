#pragma once
#include <cstdint>
#include <string>

// What a key of the key table is called on the screen: the key of the US layout whose make code it
// is ("Left", "Ctrl", "F1"), or the gamepad control ("Pad 1 A"). Empty for a byte that no key or
// gamepad sends, which can be no key of the table.
std::string key_name(uint8_t key);
