#pragma once
// The number formats the game prints, reproduced digit for digit as the game's original runtime
// printed them (invariant culture: "," groups thousands, "." marks decimals).
//
// That runtime first reduces a value to a fixed number of significant digits (7 for a float,
// 15 for a double) and only then rounds to the digits the format shows, both times with halves
// away from zero. So a float and a double of "the same" value can print differently
// (1.005f -> "1.01"), and each format has float and double overloads; integers format exactly.
// A value that rounds to zero prints without a minus sign.
#include <concepts>
#include <string>

namespace engine::Text {

// "{0:00}": at least two digits, more when needed; negatives as "-05".
std::string Pad2(int v);

// "N0": whole number with thousands separators ("1,234,568").
std::string N0(double v);
std::string N0(float v);
std::string N0(long long v);
template <std::integral T>
std::string N0(T v) { return N0(static_cast<long long>(v)); }

// "0.00": exactly two decimals, no grouping ("1234.50").
std::string Fixed2(double v);
std::string Fixed2(float v);
template <std::integral T>
std::string Fixed2(T v) { return Fixed2(static_cast<double>(v)); }

// A float's default text: up to 7 significant digits, trailing zeros dropped, exponent form
// outside 1E-05 < |v| < 1E+07 ("12.5", "1E+08", "1.5E-05"); "NaN", "Infinity", "-Infinity".
std::string General(float v);

// An integer in decimal.
std::string Int(int v);

// Race clock "mm:ss:hh": minutes = floor(t / 60), seconds = whole seconds of t modulo 60,
// hundredths = whole hundredths of t modulo 100, each through Pad2 (67.5 -> "01:07:50").
// "Whole" truncates toward zero, so hundredths are never rounded up into the next second.
std::string RaceTime(float seconds);
// The same text written over `out`, for clocks printed every frame.
void RaceTime(float seconds, std::string& out);

} // namespace engine::Text
