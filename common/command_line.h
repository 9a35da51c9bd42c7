#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a program accepts on its command line, as one table: the parser, --help and the rows of the
// manual page (tools/optiontext) all read it, so that a flag is declared once. --help and --version
// are every program's.
template <typename Options>
struct Flag {
    std::string_view name;         // "--record"
    // "FILE"; empty for a flag that takes no value. Words in capitals are what the user fills in,
    // the others are typed as they stand ("left|right|both").
    std::string_view value_name;
    std::string_view help;   // one line for --help
    // Takes the value (empty for a flag without one); false when the value is not one the flag takes.
    bool (*set)(Options& options, std::string_view value);
    // What the manual page says of the flag, in plain sentences; a word of value_name in it is
    // shown as the page shows the value, `name` as a file's name. Without it the page says the help.
    std::string_view manual = {};
    // The value may be left out: then set gets an empty value. It is taken from "--flag=value", or
    // from the next argument unless that one is a flag itself.
    bool value_optional = false;
};

enum class CommandLineResult : int { RUN = 0, ANSWERED = 1, BAD = 2 };
// A program that did not run ends with 0 after --help or --version, 2 after a bad argument.
constexpr int exit_status_of(CommandLineResult result) { return result == CommandLineResult::BAD ? 2 : 0; }

struct FlagText {
    std::string_view name, value_name, help;
    bool value_optional = false;
    std::string_view manual = {};
};
// The flags every program takes after its own.
inline constexpr FlagText COMMON_FLAGS[] = {
    {"--help", "", "this list", false, "List the options and end."},
    {"--version", "", "the version", false, "Print the version and end."},
};

template <typename Options>
std::vector<FlagText> flag_texts(std::span<const Flag<Options>> flags)
{
    std::vector<FlagText> texts;
    for (const Flag<Options>& flag : flags) {
        texts.push_back({flag.name, flag.value_name, flag.help, flag.value_optional, flag.manual});
    }
    return texts;
}

// The usage line, one line a flag, then more_help as it is (the options of the configuration file).
void print_command_line_help(std::string_view program, std::string_view summary, std::span<const FlagText> flags,
                             std::string_view more_help = {});
void print_version(std::string_view program);
// The project's version, as --version prints it.
std::string_view program_version();
// "program: text" on standard error.
void print_argument_error(std::string_view program, const std::string& text);

// Fills options from argv. A flag that takes a value takes it from "--flag=value" or from the next
// argument; one whose value is optional takes the next argument only when it is no flag. --help (or
// -h) prints the table and more_help, --version the version, and ANSWERED comes back; an unknown flag,
// a missing value or a value the flag refuses is named in one line on standard error, and BAD comes
// back.
template <typename Options>
CommandLineResult parse_command_line(std::string_view program, std::string_view summary,
                                     std::span<const Flag<Options>> flags, int argc, char** argv, Options& options,
                                     std::string_view more_help = {})
{
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            print_command_line_help(program, summary, flag_texts(flags), more_help);
            return CommandLineResult::ANSWERED;
        }
        if (argument == "--version") {
            print_version(program);
            return CommandLineResult::ANSWERED;
        }
        const size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const Flag<Options>* flag = nullptr;
        for (const Flag<Options>& candidate : flags) {
            if (candidate.name == name) {
                flag = &candidate;
            }
        }
        if (flag == nullptr) {
            print_argument_error(program, "unknown argument " + std::string(argument) + " (--help lists them)");
            return CommandLineResult::BAD;
        }
        std::string_view value;
        if (flag->value_name.empty()) {
            if (equals != std::string_view::npos) {
                print_argument_error(program, std::string(name) + " takes no value");
                return CommandLineResult::BAD;
            }
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (flag->value_optional) {
            if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) {
                value = argv[++i];
            }
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            print_argument_error(program, std::string(name) + " needs " + std::string(flag->value_name));
            return CommandLineResult::BAD;
        }
        if (!flag->set(options, value)) {
            print_argument_error(program, std::string(name) + " does not take \"" + std::string(value) +
                                              "\" (--help says what it takes)");
            return CommandLineResult::BAD;
        }
    }
    return CommandLineResult::RUN;
}
