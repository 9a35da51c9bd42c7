#pragma once
#include <cstdint>
#include <string>

// The rating list speaks English or Russian: the fourth character of the screen's title chooses,
// a code of 128 or more (a Cyrillic letter in code page 866) Russian.
enum class Language : uint8_t { ENGLISH = 0, RUSSIAN = 1 };
Language language_of(const char* title);

// A fixed text in both languages, each at its full width. The Russian one is written here in UTF-8
// and shown and printed in code page 866.
struct FixedText {
    const char* english;
    const char* russian;
};

inline constexpr FixedText HELP_LINE = {"  F1-New Player  F2-Print  Enter-Select  Esc-Exit  ",
                                        " F1-Новый игрок  F2-Печать  Enter-Выбор  Esc-Выход "};
inline constexpr FixedText PRINTER_NOT_READY = {" Printer not ready.", " Принтер не готов. "};
inline constexpr FixedText NEXT_SHEET = {" Press Enter to print next list.       ",
                                         " Нажмите Enter для печати нового листа."};
inline constexpr FixedText PRINTED_TITLE = {"                               RATING-LIST",
                                            "                              РЕЙТИНГ-ЛИСТ"};
// A rating file that could not be written: the players' results did not reach it.
inline constexpr FixedText NOT_WRITTEN = {" Can't write ratings.dat.   ", " Не записан файл ratings.dat"};

// The text in the language, in code page 866.
std::string fixed_text(const FixedText& text, Language language);
