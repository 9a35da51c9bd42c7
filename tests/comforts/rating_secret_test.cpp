/*
 * Checks how a player's secret is made in a file, read back, and refused when the file holds
 * something else. The cases pass bare file names, so they rely on TempDir putting them in a fresh
 * directory. What is on disk is read raw with contents(), apart from the value player_secret
 * returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "game/comforts/rating_secret.h"
#include "tests/support/temp_dir.h"

namespace {

std::string contents(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RatingSecret, TheFirstIsMadeForThePlayerAloneAndReadBackTheSameEveryTime)
{
    TempDir dir;
    const auto made = player_secret(SECRET_FILE);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->size(), SECRET_BYTES);
    struct stat info{};
    ASSERT_EQ(::stat(SECRET_FILE, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = contents(SECRET_FILE);
    // Two hex digits for each of 32 bytes, then one line end: 64 + 1.
    EXPECT_EQ(text.size(), 65u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(player_secret(SECRET_FILE), made);
    // Another directory is another player.
    TempDir other;
    EXPECT_NE(player_secret(SECRET_FILE), made);
}

TEST(RatingSecret, ACopiedFileIsTheSameSecretWithEitherLineEnd)
{
    TempDir dir;
    const std::string digits = "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100";
    for (const std::string ending : {"", "\n", "\r\n"}) {
        std::ofstream(SECRET_FILE, std::ios::binary) << digits << ending;
        const auto secret = player_secret(SECRET_FILE);
        ASSERT_TRUE(secret.has_value()) << ending.size();
        EXPECT_EQ((*secret)[0], 0x00);
        EXPECT_EQ((*secret)[1], 0x11);
        // Byte 16 comes from digits 32 and 33, the first pair of the upper-case half, so this
        // shows that both cases of hex digit are read.
        EXPECT_EQ((*secret)[16], 0xFF);
        EXPECT_EQ((*secret)[31], 0x00);
    }
}

// A file that holds no secret is never replaced: the player's names hang on it.
TEST(RatingSecret, AFileThatIsNoSecretIsLeftAsItIsAndGivesNone)
{
    TempDir dir;
    // Among these are one digit too few, one too many, a letter past f, and a second line end
    // where only one is allowed.
    const std::string cases[] = {
        "",
        "0011",
        std::string(64, 'g'),
        std::string(63, 'a'),
        std::string(65, 'a'),
        std::string(64, 'a') + "\n\n",
        std::string(100'000, 'a'),
    };
    for (const std::string& text : cases) {
        std::ofstream(SECRET_FILE, std::ios::binary) << text;
        EXPECT_EQ(player_secret(SECRET_FILE), std::nullopt) << text.size();
        EXPECT_EQ(contents(SECRET_FILE), text);
    }
    ::unlink(SECRET_FILE);
    // mkdir fails on a name in use, so the last case's file has to go first.
    ASSERT_EQ(::mkdir(SECRET_FILE, 0700), 0);
    EXPECT_EQ(player_secret(SECRET_FILE), std::nullopt);
    EXPECT_EQ(player_secret("no-such-folder/secret.dat"), std::nullopt);
}

}  // namespace
