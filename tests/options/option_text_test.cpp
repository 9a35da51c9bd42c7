// The rows written from the options' tables: as a manual page and the README show them, and put
// between their markers without touching the rest of the file.
#include "tools/optiontext/option_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view COMMON_ROWS = ".TP\n\\fB\\-\\-help\\fR\nList the options and end.\n"
                                         ".TP\n\\fB\\-\\-version\\fR\nPrint the version and end.\n";

struct PageCase {
    FlagText flag;
    std::string row;   // before the common rows
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.flag.name; }

class ManualPageRows : public testing::TestWithParam<PageCase> {};

TEST_P(ManualPageRows, ShowTheFlagItsValueAndItsTextAsAManualPageDoes)
{
    const PageCase& c = GetParam();
    EXPECT_EQ(manual_page_rows(std::vector<FlagText>{c.flag}), c.row + std::string(COMMON_ROWS));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManualPageRows,
    testing::Values(
        // What the user fills in is in italics, in the flag's line and in its text.
        PageCase{{"--record", "FILE", "", false, "Record into FILE, not into FILES."},
                 ".TP\n\\fB\\-\\-record\\fR \\fIFILE\\fR\nRecord into \\fIFILE\\fR, not into FILES.\n"},
        // What he types as it stands is in bold; an optional value is in brackets.
        PageCase{{"--side", "left|right", "", false, "The left or the right."},
                 ".TP\n\\fB\\-\\-side\\fR \\fBleft\\fR|\\fBright\\fR\nThe \\fBleft\\fR or the \\fBright\\fR.\n"},
        PageCase{{"--join", "HOST[:PORT]", "", false, "On HOST."},
                 ".TP\n\\fB\\-\\-join\\fR \\fIHOST\\fR[:\\fIPORT\\fR]\nOn \\fIHOST\\fR.\n"},
        PageCase{{"--host", "PORT", "", true, "On PORT."},
                 ".TP\n\\fB\\-\\-host\\fR [\\fIPORT\\fR]\nOn \\fIPORT\\fR.\n"},
        PageCase{{"--strength", "1..5", "", false, "From 1 to 5."}, ".TP\n\\fB\\-\\-strength\\fR 1..5\nFrom 1 to 5.\n"},
        // Other flags named in the text are in bold, a file's name in italics, quotation marks
        // turned; a hyphen in a word stays one.
        PageCase{{"--no-mouse", "", "", false, "With --replay: `level.dat`, \"Computer 3\", leave-play."},
                 ".TP\n\\fB\\-\\-no\\-mouse\\fR\nWith \\fB\\-\\-replay\\fR: \\fIlevel.dat\\fR, \\(lqComputer 3\\(rq, "
                 "leave-play.\n"},
        // A backslash is written out, never an escape of its own.
        PageCase{{"--dir", "", "", false, "A\\B."}, ".TP\n\\fB\\-\\-dir\\fR\nA\\eB.\n"},
        // Without a manual text the help line is said as a sentence.
        PageCase{{"--quiet", "", "no sound", false, ""}, ".TP\n\\fB\\-\\-quiet\\fR\nNo sound.\n"}),
    [](const testing::TestParamInfo<PageCase>& info) {
        std::string name;
        for (char c : info.param.flag.name) {
            if (c != '-') {
                name += c;
            }
        }
        return name;
    });

TEST(ManualPageRows, LongTextsWrapAtSpacesAndNoLineBeginsAsARequest)
{
    // The word before ".dot" (and "'quote") ends a line of 100 columns, so that it begins the next.
    for (const std::string& manual : {std::string(95, 'x') + " abcd .dot and 'quote", std::string(99, 'y') + " 'quote"}) {
        const std::string rows = manual_page_rows(std::vector<FlagText>{{"--long", "", "", false, manual}});
        size_t start = 0;
        while (start < rows.size()) {
            const size_t end = rows.find('\n', start);
            const std::string line = rows.substr(start, end - start);
            EXPECT_LE(line.size(), 100u) << line;
            if (line != ".TP") {
                EXPECT_FALSE(line.starts_with('.') || line.starts_with('\'')) << line;
            }
            start = end + 1;
        }
        EXPECT_NE(rows.find("\\&"), std::string::npos) << "a line guarded";
    }
}

TEST(ReadmeOptionRows, NameTheSectionAtItsFirstRowAndKeepTheTableWhole)
{
    const std::vector<IniSection> sections = {
        {"pairfall", {{"one", false, "the first", "The first, `on`."}, {"two", false, "the second or | third"}}},
        {"leveledit", {{"three", false, "", "A | B."}}},
    };
    EXPECT_EQ(readme_option_rows(sections), "| Section | Option | With `on` |\n"
                                            "|---|---|---|\n"
                                            "| `[pairfall]` | `one` | The first, `on`. |\n"
                                            "| | `two` | The second or \\| third. |\n"
                                            "| `[leveledit]` | `three` | A \\| B. |\n");
}

constexpr RowsPlace PLACE = {"<!-- begin -->", "<!-- end -->"};

TEST(ReplaceRows, PutsTheRowsBetweenTheMarkersAndLeavesTheRestAsItWas)
{
    std::string text = "before\n<!-- begin -->\nold 1\nold 2\n<!-- end -->\nafter\n";
    std::string error;
    ASSERT_TRUE(replace_rows(text, PLACE, "new\n", error)) << error;
    EXPECT_EQ(text, "before\n<!-- begin -->\nnew\n<!-- end -->\nafter\n");
    ASSERT_TRUE(replace_rows(text, PLACE, "", error)) << error;
    EXPECT_EQ(text, "before\n<!-- begin -->\n<!-- end -->\nafter\n");
}

TEST(ReplaceRows, RefusesAFileWhoseMarkersAreMissingTwiceOrOutOfOrder)
{
    for (const std::string& bad : {
             std::string("no markers\n"),
             std::string("<!-- begin -->\nrows\n"),
             std::string("<!-- end -->\n<!-- begin -->\n"),
             std::string("<!-- begin -->\n<!-- end -->\n<!-- begin -->\n<!-- end -->\n"),
             // A marker is a line of its own, not part of one.
             std::string("x <!-- begin -->\nrows\n<!-- end -->\n"),
         }) {
        std::string text = bad;
        std::string error;
        EXPECT_FALSE(replace_rows(text, PLACE, "new\n", error)) << bad;
        EXPECT_EQ(text, bad);
        EXPECT_NE(error.find("<!-- begin -->"), std::string::npos) << error;
    }
}

}  // namespace
