// optiontext --check|--write README.md pairfall.6.in leveledit.6.in
// The rows of the options written from their tables: the README's table of the options of
// pairfall.ini and the OPTIONS of both manual pages. --write puts them into the files where they
// differ; --check names each file whose rows differ from the tables and ends with status 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/editor_ini_rows.h"
#include "editor/editor_options.h"
#include "game/options/options.h"
#include "tools/optiontext/option_text.h"

namespace {

// One file's share of the work: where it lies, the pair of marker lines in it, and the finished
// text that belongs between them.
struct Rows {
    const char* path;
    RowsPlace place;
    std::string rows;
};

// A file that does not open leaves text empty, just as an empty file does, so is_open() is what
// tells the two apart. Binary mode keeps line ends as they are, so the comparison with the wanted
// text is byte for byte.
bool read_text(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad() && in.is_open();
}

bool write_text(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the check, so that an error in writing out the last buffered bytes still
    // counts as a failure.
    out.close();
    return !out.fail();
}

// The first line where the two differ, for the message.
std::string first_difference(const std::string& found, const std::string& wanted)
{
    size_t start = 0;
    while (start < found.size() && start < wanted.size()) {
        const size_t found_end = found.find('\n', start);
        const size_t wanted_end = wanted.find('\n', start);
        // Lines before this one were equal and equally long, so one start serves both texts, and
        // unequal ends mean lines of unequal length. On a last line without a newline the end is
        // npos, and the huge count is cut to what remains.
        if (found.compare(start, found_end - start, wanted, start, wanted_end - start) != 0 || found_end != wanted_end) {
            return "  found:  " + found.substr(start, found_end - start) + "\n  wanted: " +
                   wanted.substr(start, wanted_end - start) + "\n";
        }
        if (found_end == std::string::npos) {
            break;
        }
        start = found_end + 1;
    }
    // Reached for "a\n" against "a\nb\n": after the first line start is 2, the size of the shorter
    // text, and the loop stops without a differing pair.
    return "  one of them goes on where the other ends\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Five arguments are the program, the mode and three files; any other count ends in the usage
    // message, so argv[2] to argv[4] exist below.
    const std::string mode = argc == 5 ? argv[1] : "";
    if (mode != "--check" && mode != "--write") {
        std::fprintf(stderr, "usage: optiontext --check|--write README.md pairfall.6.in leveledit.6.in\n");
        return 2;
    }
    const std::vector<IniSection> sections = {
        {GAME_INI_SECTION, ini_rows(game_ini_options())},
        {EDITOR_INI_SECTION, {EDITOR_INI_ROWS.begin(), EDITOR_INI_ROWS.end()}},
    };
    // The order of the arguments decides which table a file gets: the second page takes the
    // editor's flags, whatever its name.
    const std::vector<Rows> files = {
        {argv[2], README_ROWS, readme_option_rows(sections)},
        {argv[3], MANUAL_PAGE_ROWS, manual_page_rows(flag_texts(game_flags()))},
        {argv[4], MANUAL_PAGE_ROWS, manual_page_rows(flag_texts(editor_flags()))},
    };
    int status = 0;
    for (const Rows& file : files) {
        std::string text;
        std::string error;
        if (!read_text(file.path, text)) {
            std::fprintf(stderr, "optiontext: cannot read %s\n", file.path);
            return 1;
        }
        // The change is made on a copy, since text as found is needed for the comparison and the
        // message.
        std::string wanted = text;
        if (!replace_rows(wanted, file.place, file.rows, error)) {
            std::fprintf(stderr, "optiontext: %s: %s\n", file.path, error.c_str());
            return 1;
        }
        // A file already up to date is not written at all, so its modification time stays.
        if (wanted == text) {
            continue;
        }
        if (mode == "--write") {
            if (!write_text(file.path, wanted)) {
                std::fprintf(stderr, "optiontext: cannot write %s\n", file.path);
                return 1;
            }
            std::printf("optiontext: wrote the rows of %s\n", file.path);
        } else {
            std::fprintf(stderr,
                         "%s: the rows of the options differ from their tables (cmake --build build --target "
                         "options_text writes them again)\n%s",
                         file.path, first_difference(text, wanted).c_str());
            // The loop goes on, so one check names every differing file; a file that cannot be
            // read or lacks its markers ends the run at once.
            status = 1;
        }
    }
    return status;
}
