#pragma once
#include <cstdint>
#include <string_view>

// A browser names a physical key by its KeyboardEvent.code ("KeyA", "ArrowLeft"), whatever the
// layout types with it. The USB HID usage id of that key, or 0 for a key the PC keyboard lacks.
uint16_t usage_of_dom_code(std::string_view code);
