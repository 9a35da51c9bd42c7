#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "server/rated/rating_worker.h"
#include "server/rating/rating_desk.h"
#include "server/store/rating_store.h"

// What the server rates rated matches with, made at its start from --database and --game-data:
// the store, the desk that checks with pairfall-check (the program beside the server's own file)
// and the game's read-only data files, and the worker that keeps the desk off the event loop.
// Recordings of disputed matches are kept in "disputed" beside an SQLite file, or in the server's
// current directory for a PostgreSQL database.
struct RatedPlay {
    std::unique_ptr<RatingStore> store;
    std::unique_ptr<RatingDesk> desk;
    std::unique_ptr<RatingWorker> worker;
};

// The checker's data files: those of --game-data, else the game's installed data directory
// (data_from_program, relative to the server's own directory), else the current directory.
inline constexpr const char* CHECKED_DATA_FILES[] = {"prim.pic", "font.dat", "fone.dat"};

// Nothing, with one line that says why, when the store cannot be opened, the checker is not
// beside the server or a data file is missing.
std::unique_ptr<RatedPlay> open_rated_play(const std::string& database, const std::string& game_data,
                                           const std::filesystem::path& program_file,
                                           const std::filesystem::path& data_from_program, std::string& error);
