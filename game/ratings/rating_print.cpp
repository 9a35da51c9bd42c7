#include "game/ratings/rating_print.h"

#include <string>
#include <string_view>

#include "common/bios_keys.h"
#include "common/printer_service.h"
#include "common/system_services.h"
#include "common/text_cells.h"
#include "game/ratings/rating_file.h"
#include "game/ratings/rating_screen.h"
#include "game/ratings/rating_texts.h"

namespace {

constexpr std::string_view HEADING = "                                PAIRFALL";
constexpr std::string_view DATE_INDENT = "      ";
constexpr std::string_view ENTRY_INDENT = "         ";
constexpr std::string_view NAME_SEPARATOR = " - ";
// Line feed first, then carriage return.
constexpr std::string_view LINE_END = "\n\r";
constexpr int HEADING_LINE_ENDS = 3;
constexpr int TITLE_LINE_ENDS = 5;
constexpr int DATE_LINE_ENDS = 3;
constexpr int ENTRY_LINE_ENDS = 2;

// ESC m 4: the printer prints the next codes 128..159 as characters instead of taking them as
// control codes, which code page 866 fills with capital Cyrillic letters.
constexpr std::string_view PRINT_UPPER_CONTROLS = "\x1Bm4";
constexpr uint8_t FIRST_UPPER_CONTROL = 128;
constexpr uint8_t LAST_UPPER_CONTROL = 159;

void send(std::string_view bytes)
{
    for (const char byte : bytes) {
        printer_send(static_cast<uint8_t>(byte));
    }
}

void send_line_ends(int count)
{
    for (int i = 0; i < count; ++i) {
        send(LINE_END);
    }
}

void print_heading(Language language)
{
    send(HEADING);
    send_line_ends(HEADING_LINE_ENDS);
    send(fixed_text(PRINTED_TITLE, language));
    send_line_ends(TITLE_LINE_ENDS);
    const Date date = today();
    send(DATE_INDENT);
    send(std::to_string(date.day) + "." + std::to_string(date.month) + "." + std::to_string(date.year));
    send_line_ends(DATE_LINE_ENDS);
}

void print_entry(const RatingList& list, int index)
{
    send(ENTRY_INDENT);
    send(std::to_string(index + 1) + ".");
    const uint8_t* name = entry_bytes(list, index);
    for (int i = 0; i < RATING_NAME_SIZE; ++i) {
        if (name[i] >= FIRST_UPPER_CONTROL && name[i] <= LAST_UPPER_CONTROL) {
            send(PRINT_UPPER_CONTROLS);
        }
        printer_send(name[i] == 0 ? CHAR_SPACE : name[i]);
    }
    send(NAME_SEPARATOR);
    send(std::to_string(entry_rating(list, index)));
    send_line_ends(ENTRY_LINE_ENDS);
}

// The prompt between sheets: Enter for the next sheet, Esc to stop; other keys wait on.
bool next_sheet_wanted(Language language)
{
    write_text_cells(BOTTOM_TEXT_COLUMN, BOTTOM_ROW, fixed_text(NEXT_SHEET, language), LIST_ATTRIBUTE | BLINKING);
    flush_bios_keyboard();
    for (;;) {
        const uint8_t character = key_character(read_key());
        if (character == CHAR_ENTER || character == CHAR_ESC) {
            return character == CHAR_ENTER;
        }
    }
}

}  // namespace

void print_rating_list(const RatingList& list, const char* title)
{
    const Language language = language_of(title);
    if (printer_status() != PRINTER_READY) {
        show_message(fixed_text(PRINTER_NOT_READY, language));
        return;
    }
    int printed = 0;
    for (;;) {
        print_heading(language);
        // The prompt comes after every full sheet, also when that sheet held the last entries: the
        // sheet after it then has its heading and no entries.
        for (int on_sheet = 0; on_sheet < PRINT_PAGE_ENTRIES; ++on_sheet) {
            if (printed == list.entry_count) {
                return;
            }
            print_entry(list, printed++);
        }
        if (!next_sheet_wanted(language)) {
            return;
        }
    }
}
