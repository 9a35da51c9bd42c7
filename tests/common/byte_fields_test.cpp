#include <gtest/gtest.h>

#include "common/byte_fields.h"

namespace {

TEST(ByteReader, ReadsLittleEndianFieldsAndFailsForGoodOnceAFieldIsShort)
{
    ByteWriter out;
    out.u8(0x01);
    out.u16(0x0302);
    out.u32(0x07060504);
    out.u64(0x0F0E0D0C0B0A0908u);
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_EQ(out.written(), expected);

    ByteReader in(out.written());
    EXPECT_EQ(in.u8(), 0x01);
    EXPECT_EQ(in.u16(), 0x0302);
    EXPECT_EQ(in.u32(), 0x07060504u);
    EXPECT_EQ(in.u64(), 0x0F0E0D0C0B0A0908u);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.u8(), 0);
    EXPECT_FALSE(in.ok());

    // Three bytes left and a u32 asked for: nothing is read, and everything after reads zero.
    ByteReader short_in(std::span<const uint8_t>(expected).first(3));
    EXPECT_EQ(short_in.u32(), 0u);
    EXPECT_EQ(short_in.u8(), 0);
    EXPECT_TRUE(short_in.failed());
}

TEST(ByteReader, RefusesCountsPastTheirBoundAndValuesOutOfRange)
{
    const std::vector<uint8_t> bytes = {5, 0, 9, 0, 0, 0, 7};
    ByteReader in(bytes);
    EXPECT_EQ(in.count16(5), 5u);
    EXPECT_EQ(in.count32(8), 0u);
    EXPECT_TRUE(in.failed());
    ByteReader range(std::span<const uint8_t>(bytes).last(1));
    range.u8_in(1, 6);
    EXPECT_TRUE(range.failed());
    // A size larger than what is left gives no bytes.
    ByteReader sized(bytes);
    EXPECT_TRUE(sized.bytes(8).empty());
    EXPECT_TRUE(sized.failed());
}

}  // namespace
