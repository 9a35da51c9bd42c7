/*
 * Checks the packets that report the end of a rated match and those that answer it. Good values
 * must come back equal from encode and decode. Bad packets are mostly made by encoding a value and
 * then changing bytes, or by encoding a value beyond a bound, so the test counts on the encoder
 * writing such values without checking them.
 */
#include <gtest/gtest.h>

#include "game/net/relay_messages.h"

namespace {

std::vector<uint8_t> secret_of(size_t size) { return std::vector<uint8_t>(size, 0x5A); }

TEST(RatedMessages, AnEndAndBothKindsOfAnswerComeBackAsTheyWent)
{
    // The negative score shows that the sign survives, and the secret has the greatest length
    // allowed.
    const RatedEnd end{16, 0x0123456789ABCDEFull, {-5, 1200}, secret_of(RATED_SECRET_MAX)};
    EXPECT_EQ(decode_rated_end(encode_rated_end(end)), end);
    std::vector<uint8_t> list(2 * RATED_LIST_ENTRY_BYTES, 0x61);
    const RatedAnswer rated{true, list, {}};
    EXPECT_EQ(decode_rated_answer(encode_rated_answer(rated)), rated);
    const RatedAnswer refused{false, {}, "the name bob is another player's"};
    EXPECT_EQ(decode_rated_answer(encode_rated_answer(refused)), refused);
    // A rated answer may carry an empty list, while a refusal without a reason is turned away in
    // the next test.
    const RatedAnswer empty_list{true, {}, {}};
    EXPECT_EQ(decode_rated_answer(encode_rated_answer(empty_list)), empty_list);
}

TEST(RatedMessages, WhatIsNoEndOrAnswerIsRefusedWhole)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    };
    std::vector<uint8_t> short_secret = encode_rated_end({1, 2, {3, 4}, secret_of(RATED_SECRET_MIN)});
    // Byte 19 holds the secret's length. It is lowered together with the bytes that follow, so the
    // packet agrees with itself and only the lower bound can refuse it; the long secret is made
    // the same way.
    short_secret[19] = RATED_SECRET_MIN - 1;
    short_secret.pop_back();
    std::vector<uint8_t> long_secret = encode_rated_end({1, 2, {3, 4}, secret_of(RATED_SECRET_MAX)});
    long_secret[19] = RATED_SECRET_MAX + 1;
    long_secret.push_back(0);
    std::vector<uint8_t> left_over = encode_rated_end({1, 2, {3, 4}, secret_of(20)});
    left_over.push_back(0);
    std::vector<uint8_t> cut = encode_rated_end({1, 2, {3, 4}, secret_of(20)});
    cut.pop_back();
    const Case ends[] = {
        {"empty", {}},
        {"another type", {RATED_ANSWER_TYPE, 0, 0, 0, 0, 0}},
        {"a secret too short", short_secret},
        {"a secret too long", long_secret},
        {"bytes left over", left_over},
        {"cut short", cut},
    };
    for (const Case& c : ends) {
        EXPECT_EQ(decode_rated_end(c.packet), std::nullopt) << c.what;
    }
    // One whole entry and one byte more. The next list is a whole number of entries, so there it
    // is the count alone that is wrong.
    std::vector<uint8_t> part_entry = encode_rated_answer({true, std::vector<uint8_t>(RATED_LIST_ENTRY_BYTES + 1), {}});
    std::vector<uint8_t> too_many =
        encode_rated_answer({true, std::vector<uint8_t>(RATED_LIST_ENTRY_BYTES * (RATED_LIST_MOST_ENTRIES + 1)), {}});
    std::vector<uint8_t> control = encode_rated_answer({false, {}, "two\nlines"});
    std::vector<uint8_t> no_reason = encode_rated_answer({false, {}, ""});
    std::vector<uint8_t> long_reason = encode_rated_answer({false, {}, std::string(RATED_REASON_MAX + 1, 'x')});
    std::vector<uint8_t> neither = encode_rated_answer({false, {}, "why"});
    // Byte 1 says whether the match was rated, as 1 or 0; the rest of this packet stays a proper
    // refusal.
    neither[1] = 2;
    const Case answers[] = {
        {"a list of part entries", part_entry}, {"more entries than a rating file holds", too_many},
        {"a control character", control},        {"no reason", no_reason},
        {"a reason past its bound", long_reason}, {"neither rated nor not", neither},
    };
    for (const Case& c : answers) {
        EXPECT_EQ(decode_rated_answer(c.packet), std::nullopt) << c.what;
    }
}

}  // namespace
