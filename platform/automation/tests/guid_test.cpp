/*
 * Tests Guid::parse and toString: parsing yields the numeric fields, printing gives back the
 * braced uppercase text, lowercase hex parses to the same value, and malformed text yields an
 * empty result.
 */
#include "automation/guid.h"

#include <gtest/gtest.h>

using morvane::automation::Guid;

TEST(Guid, TextRoundTripKeepsEveryPart)
{
    const std::string text = "{38E0343B-8FAF-11CF-BB20-444553540000}";
    const auto guid = Guid::parse(text);
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x38E0343Bu);
    EXPECT_EQ(guid->data2, 0x8FAF);
    EXPECT_EQ(guid->data3, 0x11CF);
    EXPECT_EQ(guid->data4[0], 0xBB);
    EXPECT_EQ(guid->data4[7], 0x00);
    EXPECT_EQ(guid->toString(), text);
    EXPECT_EQ(Guid::parse("{38e0343b-8faf-11cf-bb20-444553540000}"), guid);
}

TEST(Guid, MalformedTextIsRefused)
{
    // Refused: empty, unbraced, one digit short, wrong separator, non-hex digit.
    for (const char* text :
         {"", "38E0343B-8FAF-11CF-BB20-444553540000", "{38E0343B-8FAF-11CF-BB20-44455354000}",
          "{38E0343B_8FAF-11CF-BB20-444553540000}", "{38E0343G-8FAF-11CF-BB20-444553540000}"})
        EXPECT_FALSE(Guid::parse(text)) << text;
}
