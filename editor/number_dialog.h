#pragma once
#include <string_view>

// The number dialog in the lower right corner of the text screen: the numbers 1 .. count (at most
// 99), ten a row, one of them highlighted and moved with the arrows. The position chosen with
// Enter (the number minus one), or -1 for Esc. The dialog stays drawn; the caller redraws.
int choose_number(int count, std::string_view prompt);
