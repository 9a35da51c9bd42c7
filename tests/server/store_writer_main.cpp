// Rates one match after another in the store named, among six players, until killed (or after a
// bounded number, so that it always ends; a second argument gives the number): the crash test's
// writer, and each of two server processes on one store. A byte on standard output after the
// first match is rated.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server/store/rating_store.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        return 2;
    }
    std::string error;
    auto store = open_rating_store(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* players[] = {"ada", "bob", "cid", "dee", "eve", "fay"};
    uint32_t random = static_cast<uint32_t>(::getpid());
    const int matches = argc == 3 ? std::clamp(std::atoi(argv[2]), 1, 20'000) : 20'000;
    for (int i = 0; i < matches; ++i) {
        MatchToRate match;
        random = random * 1103515245 + 12345;
        const int left = static_cast<int>((random >> 16) % 6);
        const int right = (left + 1 + static_cast<int>((random >> 8) % 5)) % 6;
        for (int side = 0; side < 2; ++side) {
            const char* name = players[side == 0 ? left : right];
            std::memcpy(match.names[side].data(), name, std::strlen(name));
            const std::string secret = std::string(name) + " keeps this to himself";
            match.secrets[side] = hash_secret(std::span(reinterpret_cast<const uint8_t*>(secret.data()), secret.size()));
        }
        match.score = {static_cast<int32_t>(random % 90), static_cast<int32_t>((random >> 4) % 90)};
        match.start_rating = 2027;
        if (std::holds_alternative<std::string>(store->rate(match))) {
            return 1;
        }
        if (i == 0) {
            std::fputc('.', stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}
