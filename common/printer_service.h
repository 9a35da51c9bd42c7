#pragma once
#include <cstdint>

// BIOS printer service 17h on printer 0: function 02h (status) and function 00h (send one byte).
inline constexpr uint8_t PRINTER_READY = 0x90;   // not busy, selected
uint8_t printer_status();
void printer_send(uint8_t byte);
