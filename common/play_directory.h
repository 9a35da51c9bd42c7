#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// Where a program plays: the directory whose level.dat, ratings.dat, pairfall.ini, recordings and
// printer.txt it uses by their plain names. Run from the build tree, or with --here, that is the
// current directory, as it always was. An installed program (cmake --install, the Debian package)
// finds its read-only data files in the installed data directory, which lies at a fixed place
// relative to its own file, so that an installed tree can move (DESTDIR, another prefix); it plays
// in the player's own directory, which keeps his files across updates and reinstalls.

// The installed data directory of the program whose file this is, when it holds the installed
// level.dat; empty for a program that was not installed (the build tree).
std::filesystem::path installed_data_directory(const std::filesystem::path& program_file);

// $XDG_DATA_HOME/pairfall, else $HOME/.local/share/pairfall; a variable that is unset, empty or not
// an absolute path counts as missing, as the desktops' rules for a user's data directory have it.
// Empty when both are.
std::filesystem::path player_directory(const char* xdg_data_home, const char* home);

// Makes the player's directory where it is missing and gives it the installed level.dat where it
// has none: the editor edits the player's own copy, and an update never overwrites it. False, with
// why in error, when the directory cannot be made or written or the copy fails.
bool prepare_player_directory(const std::filesystem::path& player, const std::filesystem::path& installed,
                              std::string& error);

// What main calls before anything opens a file. For an installed program without --here: prepares
// the player's directory, makes it the current one and has the read-only data files read from the
// installed data directory. False after one line on standard error that names the directory which
// could not be used.
bool enter_play_directory(std::string_view program, bool here);

// The name to open a read-only data file (font.dat, prim.pic, fone.dat) by: the plain name in the
// play directory, or its path in the installed data directory for an installed program.
std::string read_only_data_path(const char* name);
