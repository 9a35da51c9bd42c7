#include "tools/optiontext/option_text.h"

#include <cctype>

namespace {

// A manual page's source wraps like the rest of ours.
constexpr size_t PAGE_COLUMNS = 100;

bool word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool capitals(std::string_view word)
{
    for (char c : word) {
        if (std::islower(static_cast<unsigned char>(c)) != 0) {
            return false;
        }
    }
    return true;
}

// Plain text for roff: a backslash is written \e, a minus sign (in a flag) \-.
std::string roff_escaped(std::string_view text, bool minus)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && minus) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::string bold(std::string_view text) { return "\\fB" + roff_escaped(text, true) + "\\fR"; }
std::string italic(std::string_view text) { return "\\fI" + roff_escaped(text, true) + "\\fR"; }

// The words of a value's name: "HOST[:PORT]" has HOST and PORT, "left|right|both" three.
std::vector<std::string_view> value_words(std::string_view value_name)
{
    std::vector<std::string_view> words;
    for (size_t i = 0; i < value_name.size();) {
        if (!std::isalpha(static_cast<unsigned char>(value_name[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < value_name.size() && word_character(value_name[end])) {
            ++end;
        }
        words.push_back(value_name.substr(i, end - i));
        i = end;
    }
    return words;
}

// Text of a flag's row with its markings: --flags in bold, the words of the flag's value as the
// value is shown, `names` in italics, quotation marks turned.
std::string roff_text(std::string_view text, std::string_view value_name)
{
    const std::vector<std::string_view> words = value_words(value_name);
    std::string out;
    bool quote_open = false;
    for (size_t i = 0; i < text.size();) {
        const bool word_start = i == 0 || !word_character(text[i - 1]);
        if (text[i] == '`') {
            const size_t close = text.find('`', i + 1);
            if (close != std::string_view::npos) {
                out += italic(text.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
        }
        if (word_start && text.substr(i).starts_with("--")) {
            size_t end = i + 2;
            while (end < text.size() && (word_character(text[end]) || text[end] == '-')) {
                ++end;
            }
            out += bold(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (word_start && word_character(text[i])) {
            size_t end = i;
            while (end < text.size() && word_character(text[end])) {
                ++end;
            }
            const std::string_view word = text.substr(i, end - i);
            bool value_word = false;
            for (std::string_view w : words) {
                value_word = value_word || w == word;
            }
            out += !value_word ? roff_escaped(word, false) : capitals(word) ? italic(word) : bold(word);
            i = end;
            continue;
        }
        if (text[i] == '"') {
            out += quote_open ? "\\(rq" : "\\(lq";
            quote_open = !quote_open;
        } else {
            out += roff_escaped(text.substr(i, 1), false);
        }
        ++i;
    }
    return out;
}

// The value as the page shows it: words in capitals in italics, the others in bold, the signs
// between them as they are.
std::string roff_value(std::string_view value_name)
{
    std::string out;
    for (size_t i = 0; i < value_name.size();) {
        if (!word_character(value_name[i]) || std::isdigit(static_cast<unsigned char>(value_name[i])) != 0) {
            out += roff_escaped(value_name.substr(i, 1), false);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < value_name.size() && word_character(value_name[end])) {
            ++end;
        }
        const std::string_view word = value_name.substr(i, end - i);
        out += capitals(word) ? italic(word) : bold(word);
        i = end;
    }
    return out;
}

// Filled into lines of the page's width at the spaces; a line that would begin with a control
// character is guarded, so that it stays text.
std::string wrapped(const std::string& text)
{
    std::string out;
    std::string line;
    const auto end_line = [&out, &line] {
        if (line.starts_with('.') || line.starts_with('\'')) {
            out += "\\&";
        }
        out += line + "\n";
        line.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t space = text.find(' ', i);
        if (space == std::string::npos) {
            space = text.size();
        }
        const std::string word = text.substr(i, space - i);
        if (!line.empty() && line.size() + 1 + word.size() > PAGE_COLUMNS) {
            end_line();
        }
        line += (line.empty() ? "" : " ") + word;
        i = space + 1;
    }
    if (!line.empty()) {
        end_line();
    }
    return out;
}

// A help line as a sentence, for a row written without a manual text of its own.
std::string sentence(std::string_view help)
{
    std::string text(help);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (text.back() != '.') {
            text += '.';
        }
    }
    return text;
}

std::string page_row(const FlagText& flag)
{
    std::string row = ".TP\n" + bold(flag.name);
    if (!flag.value_name.empty()) {
        const std::string value = roff_value(flag.value_name);
        row += flag.value_optional ? " [" + value + "]" : " " + value;
    }
    row += "\n";
    return row + wrapped(roff_text(flag.manual.empty() ? sentence(flag.help) : std::string(flag.manual), flag.value_name));
}

std::string markdown_cell(std::string_view text)
{
    std::string out;
    for (char c : text) {
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return out;
}

}  // namespace

std::string manual_page_rows(std::span<const FlagText> flags)
{
    std::string rows;
    for (const FlagText& flag : flags) {
        rows += page_row(flag);
    }
    for (const FlagText& flag : COMMON_FLAGS) {
        rows += page_row(flag);
    }
    return rows;
}

std::string readme_option_rows(std::span<const IniSection> sections)
{
    std::string rows = "| Section | Option | With `on` |\n|---|---|---|\n";
    for (const IniSection& section : sections) {
        bool first = true;
        for (const IniRow& row : section.rows) {
            const std::string text = row.manual.empty() ? sentence(row.comment) : std::string(row.manual);
            const std::string section_cell = first ? " `[" + std::string(section.name) + "]` " : " ";
            rows += "|" + section_cell + "| `" + std::string(row.name) + "` | " + markdown_cell(text) + " |\n";
            first = false;
        }
    }
    return rows;
}

bool replace_rows(std::string& text, RowsPlace place, std::string_view rows, std::string& error)
{
    // The offset of the line that is exactly marker, once in the text; npos otherwise.
    const auto line_of = [&text](std::string_view marker, size_t& found) {
        found = std::string::npos;
        int count = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            if (std::string_view(text).substr(start, end - start) == marker) {
                found = start;
                ++count;
            }
            start = end + 1;
        }
        return count;
    };
    size_t begin = 0;
    size_t end = 0;
    if (line_of(place.begin, begin) != 1 || line_of(place.end, end) != 1 || end < begin) {
        error = "the lines \"" + std::string(place.begin) + "\" and \"" + std::string(place.end) +
                "\" must each stand once, in that order";
        return false;
    }
    const size_t rows_start = begin + place.begin.size() + 1;
    text.replace(rows_start, end - rows_start, rows);
    return true;
}
