#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/ini_options.h"

// The texts of the options written from their tables: the rows of a manual page's OPTIONS and the
// README's table of the options of pairfall.ini. The README and the pages keep the rows between two
// marker lines; everything else in them is written by hand.

// A .TP entry a flag, then the flags every program takes: the flag in bold, its value as a manual
// page shows it ("\fB\-\-record\fR \fIFILE\fR": what the user fills in in italics, what he types as
// it stands in bold), then the flag's manual text.
std::string manual_page_rows(std::span<const FlagText> flags);

struct IniSection {
    std::string_view name;
    std::vector<IniRow> rows;
};
// The table: section, option and what it does when on, the section named at its first row.
std::string readme_option_rows(std::span<const IniSection> sections);

// Where the rows go: the lines between these two, both kept.
struct RowsPlace {
    std::string_view begin;
    std::string_view end;
};
inline constexpr RowsPlace MANUAL_PAGE_ROWS = {
    ".\\\" The rows below are written from the flags' table by --target options_text: edit the table.",
    ".\\\" The end of the rows written from the flags' table."};
inline constexpr RowsPlace README_ROWS = {
    "<!-- The rows below are written from the options' tables by --target options_text: edit the tables. -->",
    "<!-- The end of the rows written from the options' tables. -->"};

// text with the lines between the place's two markers replaced by rows; false, with the reason in
// error, unless each marker is a whole line of text once and the end follows the beginning.
bool replace_rows(std::string& text, RowsPlace place, std::string_view rows, std::string& error);
