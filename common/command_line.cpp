/*
 * Prints the texts a program gives about its command line: help and version on standard output,
 * argument errors on standard error. The help takes two passes over the program's own flags and
 * the common ones, first to find the widest, then to print every row padded to it.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cstdio>

void print_command_line_help(std::string_view program, std::string_view summary, std::span<const FlagText> flags,
                             std::string_view more_help)
{
    // A string_view need not end in a null character, so each is printed with its length as the
    // precision.
    std::printf("usage: %.*s [OPTION]...\n%.*s\n\n", int(program.size()), program.data(), int(summary.size()),
                summary.data());
    // An optional value is shown in brackets: "--host [PORT]".
    const auto width_of = [](const FlagText& flag) {
        // Must count just what row prints: "--host [PORT]" is 6 + 5 (space and name) + 2 brackets
        // = 13.
        return flag.name.size() + (flag.value_name.empty() ? 0 : flag.value_name.size() + 1) +
               (flag.value_optional ? 2 : 0);
    };
    const std::span<const FlagText> common = COMMON_FLAGS;
    size_t width = 0;
    for (const FlagText& flag : flags) {
        width = std::max(width, width_of(flag));
    }
    for (const FlagText& flag : common) {
        width = std::max(width, width_of(flag));
    }
    const auto row = [width, &width_of](const FlagText& flag) {
        // The empty string under %*s is pure padding: at width 13, "--help" gets 7 spaces. It
        // cannot go negative, since width is the maximum over both lists.
        std::printf("  %.*s%s%s%.*s%s%*s  %.*s\n", int(flag.name.size()), flag.name.data(),
                    flag.value_name.empty() ? "" : " ", flag.value_optional ? "[" : "", int(flag.value_name.size()),
                    flag.value_name.data(), flag.value_optional ? "]" : "", int(width - width_of(flag)), "",
                    int(flag.help.size()), flag.help.data());
    };
    std::for_each(flags.begin(), flags.end(), row);
    std::for_each(common.begin(), common.end(), row);
    std::printf("%.*s", int(more_help.size()), more_help.data());
}

void print_version(std::string_view program)
{
    std::printf("%.*s %s\n", int(program.size()), program.data(), PAIRFALL_VERSION);
}

std::string_view program_version() { return PAIRFALL_VERSION; }

void print_argument_error(std::string_view program, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", std::string(program).c_str(), text.c_str());
}
