/*
 * Pins the exact text produced for counts, decimals, general floats and race times. Several
 * formatters round twice: first to the significant digits the type is trusted for, 7 for a float
 * and 15 for a double, then to the decimals shown. The same number can therefore print differently
 * as float and as double. Race times are the exception, as they cut off and never round up.
 */
#include "platform/core/TextFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TextFormat, Pad2KeepsAtLeastTwoDigits) {
    // The width counts digits and not the sign, so -5 becomes -05. The smallest int has no
    // positive counterpart in its type, so it can't just be negated.
    const std::pair<int, const char*> cases[] = {
        {7, "07"}, {0, "00"}, {12, "12"}, {123, "123"}, {-5, "-05"}, {-12, "-12"},
        {std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(Text::Pad2(v), text) << v;
}

TEST(TextFormat, N0GroupsThousandsAndRoundsHalvesAwayFromZero) {
    // Halves move away from zero on both sides, and a negative value that rounds to zero loses its
    // sign: -0.4 prints 0.
    const std::pair<double, const char*> doubles[] = {
        {1000, "1,000"},     {0, "0"},           {999, "999"},
        {1234567.4, "1,234,567"}, {-1234.5, "-1,235"}, {0.5, "1"}, {1.5, "2"}, {2.5, "3"},
        {-2.5, "-3"},        {-0.4, "0"},        {999999.5, "1,000,000"},
        {1e15, "1,000,000,000,000,000"},
        // Only 15 significant digits survive a double's first rounding.
        {1234567890123456789.0, "1,234,567,890,123,460,000"},
    };
    for (auto [v, text] : doubles) EXPECT_EQ(Text::N0(v), text) << v;

    // A float keeps 7 significant digits before the whole-number rounding.
    EXPECT_EQ(Text::N0(12345678.f), "12,345,680");
    // As a float this is 2.500000 at 7 digits, and the half then goes up to 3. The double below
    // keeps its digits and stays under the half.
    EXPECT_EQ(Text::N0(2.4999998f), "3");
    EXPECT_EQ(Text::N0(2.4999998), "2");
    EXPECT_EQ(Text::N0(1000.f), "1,000");

    EXPECT_EQ(Text::N0(1234567), "1,234,567");
    EXPECT_EQ(Text::N0(-1000), "-1,000");
    EXPECT_EQ(Text::N0(std::numeric_limits<long long>::min()), "-9,223,372,036,854,775,808");
}

TEST(TextFormat, Fixed2ShowsExactlyTwoDecimals) {
    // 0.125 lies exactly on a half and goes up to 0.13; 9.999 carries into a new digit.
    const std::pair<double, const char*> doubles[] = {
        {0, "0.00"},      {2.5, "2.50"},     {3.14159, "3.14"},  {0.005, "0.01"},
        {0.05, "0.05"},   {-0.004, "0.00"},  {-1.256, "-1.26"},  {1234.5, "1234.50"},
        {9.999, "10.00"}, {0.125, "0.13"},
    };
    for (auto [v, text] : doubles) EXPECT_EQ(Text::Fixed2(v), text) << v;
    // 1.005f is 1.00499999...; its 7-digit form 1.005000 then rounds up.
    EXPECT_EQ(Text::Fixed2(1.005f), "1.01");
    EXPECT_EQ(Text::Fixed2(12.3456f), "12.35");
    EXPECT_EQ(Text::Fixed2(3), "3.00");
}

TEST(TextFormat, GeneralFloatUsesSevenSignificantDigits) {
    // The exponent after rounding picks the form: from -4 to 6 the number is written out, outside
    // that it turns scientific. So 9999999 stays plain and 10000000 becomes 1E+07. 16777215 has 8
    // digits, so its last one is rounded away.
    const std::pair<float, const char*> cases[] = {
        {512, "512"},           {0, "0"},               {-0.f, "0"},
        {12.5f, "12.5"},        {0.1f, "0.1"},          {-3.75f, "-3.75"},
        {1.0f / 3.0f, "0.3333333"}, {123.4567f, "123.4567"}, {1234567, "1234567"},
        {9999999, "9999999"},   {10000000, "1E+07"},    {12345678, "1.234568E+07"},
        {1e8f, "1E+08"},        {0.01f, "0.01"},    {0.0001f, "0.0001"},
        // Below 1E-04 only until rounded to 7 digits: the rounded exponent picks the form.
        {9.9999997e-5f, "0.0001"}, {9.9999997e-6f, "1E-05"},
        {0.00012345f, "0.00012345"}, {1e-5f, "1E-05"},  {1.5e-5f, "1.5E-05"},
        {-2.5e-7f, "-2.5E-07"}, {3.4028235e38f, "3.402823E+38"},
        {1e-45f, "1.401298E-45"}, {0.3f + 0.6f, "0.9"}, {16777215.f, "1.677722E+07"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(Text::General(v), text) << v;
    EXPECT_EQ(Text::General(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(Text::General(-std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(Text::General(std::nanf("")), "NaN");
    EXPECT_EQ(Text::Int(-42), "-42");
}

TEST(TextFormat, RaceTimeTruncatesHundredths) {
    // 83.456 is 1 minute, 23 seconds and 45 hundredths, the rest being dropped. Cutting off keeps
    // 59.999 at 00:59:99, so a minute shows once it is full. There is no hours field: 6000 seconds
    // read 100:00:00.
    const std::pair<float, const char*> cases[] = {
        {67.5f, "01:07:50"},   {83.456f, "01:23:45"},  {0, "00:00:00"},
        {59.999f, "00:59:99"}, {60, "01:00:00"},       {3599.99f, "59:59:99"},
        {6000, "100:00:00"},   {125.3f, "02:05:30"},
    };
    for (auto [t, text] : cases) EXPECT_EQ(Text::RaceTime(t), text) << t;
    // Written over a string, the clock reads the same, inside its shortcut and past it.
    std::string out = "left over from before";
    // The same string is reused from one value to the next, so each call must replace what was
    // there, also when the new text is shorter. The values straddle 6000 seconds, where the
    // minutes gain a third digit, and include negatives, NaN and a huge time.
    for (float t : {0.f, -0.f, 0.004f, 59.999f, 60.f, 67.5f, 3599.99f, 5999.99f, 5999.9995f, 6000.f, 7384.25f, -1.5f,
                    -61.f, std::nanf(""), 1e12f}) {
        Text::RaceTime(t, out);
        EXPECT_EQ(out, Text::RaceTime(t)) << t;
    }
}

} // namespace
} // namespace engine
