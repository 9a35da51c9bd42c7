#include <gtest/gtest.h>

#include <set>

#include "game/options/invite_code.h"

namespace {

TEST(InviteCode, IsWrittenAsEightCharactersWithoutLookAlikesAndReadBackHoweverTyped)
{
    const uint64_t code = *parse_invite_code("+K7Q2-XW4M");
    EXPECT_EQ(invite_code_text(code), "+K7Q2-XW4M");
    for (const char* typed : {"K7Q2-XW4M", "k7q2xw4m", "+k7q2-Xw4m", "K7Q2XW4M"}) {
        EXPECT_EQ(parse_invite_code(typed), code) << typed;
    }
    // O is read as 0, I and L as 1: a player who mistakes one for the other still gets in.
    EXPECT_EQ(parse_invite_code("+OIL0-1oil"), parse_invite_code("+0110-1011"));
    EXPECT_EQ(invite_code_text(0), "+0000-0000");
    EXPECT_EQ(invite_code_text(INVITE_CODE_LIMIT - 1), "+ZZZZ-ZZZZ");
    for (const char* wrong : {"", "+", "K7Q2-XW4", "K7Q2-XW4MM", "K7Q2--XW4M", "K7-Q2XW4M", "K7Q2 XW4M", "U7Q2-XW4M",
                              "++K7Q2XW4M", "K7Q2-XW4M-", "K7Q2\xC3\xA9XW4M", "-K7Q2XW4M"}) {
        EXPECT_EQ(parse_invite_code(wrong), std::nullopt) << wrong;
    }
    for (const char c : invite_code_text(0x5A5A5A5A5A)) {
        EXPECT_EQ(std::string("ILOU").find(c), std::string::npos);
    }
}

TEST(InviteCode, RandomCodesHaveFortyBitsAndReadBackAsWritten)
{
    std::set<uint64_t> codes;
    for (int i = 0; i < 1000; ++i) {
        const std::optional<uint64_t> code = random_invite_code();
        ASSERT_TRUE(code.has_value());
        EXPECT_LT(*code, INVITE_CODE_LIMIT);
        EXPECT_EQ(parse_invite_code(invite_code_text(*code)), code);
        codes.insert(*code);
    }
    EXPECT_EQ(codes.size(), 1000u);
    // All 40 bits are used: some code has the top bit set, some has it clear.
    EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [](uint64_t c) { return c >> 39 != 0; }));
    EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [](uint64_t c) { return c >> 39 == 0; }));
}

}  // namespace
