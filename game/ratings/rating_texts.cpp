/*
 * Turns a screen title into a language and a fixed text into the bytes shown for it.
 */
#include "game/ratings/rating_texts.h"

#include <cstring>

#include "platform/codepage/cp866.h"

Language language_of(const char* title)
{
    constexpr size_t CHOOSING_CHARACTER = 3;
    // A title of three characters or fewer is English.
    const bool cyrillic = std::strlen(title) > CHOOSING_CHARACTER && static_cast<uint8_t>(title[CHOOSING_CHARACTER]) >= 128;
    return cyrillic ? Language::RUSSIAN : Language::ENGLISH;
}

std::string fixed_text(const FixedText& text, Language language)
{
    return language == Language::RUSSIAN ? cp866_from_utf8(text.russian) : std::string(text.english);
}
