#pragma once
#include <array>
#include <cstdint>

// The character each code of code page 866 shows on the PC's screen: the code page's letters and
// box drawing through iconv, and for the control codes 1..31 and 127 the symbols the display
// adapter draws for them. Code 0 shows nothing and maps to 0. False when iconv lacks CP866.
bool cp866_screen_characters(std::array<char32_t, 256>& characters);
