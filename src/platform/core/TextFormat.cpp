#include "platform/core/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/Mathf.h"

namespace engine::Text {

namespace {

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

// A decimal value 0.DIGITS x 10^scale; no trailing zeros in digits; empty digits is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.negative = false;
        d.scale = 0;
    }
}

// Keeps `count` significant digits, rounding halves away from zero.
void RoundDigits(Decimal& d, int count) {
    if (count < 0) {
        d.digits.clear();
    } else if (static_cast<int>(d.digits.size()) > count) {
        bool up = d.digits[count] >= '5';
        d.digits.resize(count);
        if (up) {
            int i = count - 1;
            while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                ++d.scale;
            }
        }
    }
    StripTrailingZeros(d);
}

// The finite value reduced to `precision` significant digits.
Decimal ToDecimal(double v, int precision) {
    Decimal d;
    if (v == 0) return d;
    d.negative = v < 0;
    // 17 digits pin down any double exactly; the second rounding happens on them. to_chars
    // writes what printf's "%.16e" would, without printf's cost (the HUD prints every frame).
    char buffer[48];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(v),
                                       std::chars_format::scientific, 16);
    *written.ptr = '\0';
    d.digits.push_back(buffer[0]);
    const char* exponent = std::strchr(buffer, 'e');
    d.digits.append(buffer + 2, static_cast<std::size_t>(exponent - (buffer + 2)));
    d.scale = std::atoi(exponent + 1) + 1;
    RoundDigits(d, precision);
    return d;
}

// Significant digit k, '0' before and after them: digit k stands for 10^(scale - 1 - k), so the
// integer part is k in [0, scale) and the first decimal is k = scale.
char DigitAt(const Decimal& d, int k) {
    return k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
}

std::string IntegerPart(const Decimal& d) {
    if (d.scale <= 0) return "0";
    std::string out;
    for (int k = 0; k < d.scale; ++k) out.push_back(DigitAt(d, k));
    return out;
}

std::string Grouped(const std::string& integer) {
    std::string out;
    int count = static_cast<int>(integer.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) out.push_back(',');
        out.push_back(integer[i]);
    }
    return out;
}

// Written as a prepend rather than "-" + text: GCC 12 warns falsely (-Wrestrict) on the latter.
std::string Signed(bool negative, std::string text) {
    if (negative) text.insert(text.begin(), '-');
    return text;
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

std::string FormatN0(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    Decimal d = ToDecimal(v, precision);
    RoundDigits(d, d.scale);
    return Signed(d.negative, Grouped(IntegerPart(d)));
}

std::string FormatFixed2(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    Decimal d = ToDecimal(v, precision);
    RoundDigits(d, d.scale + 2);
    std::string out = Signed(d.negative, IntegerPart(d)) + ".";
    out.push_back(DigitAt(d, d.scale));
    out.push_back(DigitAt(d, d.scale + 1));
    return out;
}

// Writes "{0:00}" of v at `out` (room for 12 characters) and returns the end.
char* PutPad2(char* out, int v) {
    const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(static_cast<long long>(v))
                                               : static_cast<unsigned long long>(v);
    if (v < 0) *out++ = '-';
    if (magnitude < 10) *out++ = '0';
    return std::to_chars(out, out + 11, magnitude).ptr;
}

// "Whole" seconds and hundredths drop the fraction toward zero.
int TruncateToInt(float v) { return v < 0 ? Mathf::CeilToInt(v) : Mathf::FloorToInt(v); }

} // namespace

std::string Pad2(int v) {
    char text[12];
    return std::string(text, PutPad2(text, v));
}

std::string N0(double v) { return FormatN0(v, kDoubleDigits); }
std::string N0(float v) { return FormatN0(v, kFloatDigits); }

std::string N0(long long v) {
    unsigned long long magnitude =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    return Signed(v < 0, Grouped(std::to_string(magnitude)));
}

std::string Fixed2(double v) { return FormatFixed2(v, kDoubleDigits); }
std::string Fixed2(float v) { return FormatFixed2(v, kFloatDigits); }

std::string General(float v) {
    if (!std::isfinite(v)) return NonFinite(v);
    // A whole number under 10^7 keeps all its digits and prints as an integer ("-0" as "0"):
    // the speedometer's every frame.
    if (std::fabs(v) < 1e7f && std::trunc(v) == v) return Int(static_cast<int>(v));
    Decimal d = ToDecimal(v, kFloatDigits);
    if (d.digits.empty()) return "0";
    std::string out = d.negative ? "-" : "";
    const int exponent = d.scale - 1;
    const int count = static_cast<int>(d.digits.size());
    if (exponent > -5 && exponent < kFloatDigits) {
        out += IntegerPart(d);
        if (count > d.scale) {
            out.push_back('.');
            for (int k = d.scale; k < count; ++k) out.push_back(DigitAt(d, k));
        }
        return out;
    }
    out.push_back(d.digits[0]);
    if (count > 1) {
        out.push_back('.');
        out.append(d.digits, 1, std::string::npos);
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return out + exponentText;
}

std::string Int(int v) { return std::to_string(v); }

std::string RaceTime(float seconds) {
    int minutes = Mathf::FloorToInt(seconds / 60.f);
    int wholeSeconds = TruncateToInt(seconds) % 60;
    int hundredths = TruncateToInt(seconds * 100.f) % 100;
    // Built in place: every racer's two clocks are printed every frame.
    char text[40];
    char* end = PutPad2(text, minutes);
    *end++ = ':';
    end = PutPad2(end, wholeSeconds);
    *end++ = ':';
    end = PutPad2(end, hundredths);
    return std::string(text, end);
}

void RaceTime(float seconds, std::string& out) {
    // A clock under 100 minutes has two digits in each field, and there truncating, flooring
    // and the int conversion all agree.
    if (seconds >= 0.f && seconds < 6000.f) {
        const int minutes = static_cast<int>(seconds / 60.f);
        const int wholeSeconds = static_cast<int>(seconds) % 60;
        const int hundredths = static_cast<int>(seconds * 100.f) % 100;
        if (minutes < 100) {
            out.resize(8);
            char* text = out.data();
            const int fields[3] = {minutes, wholeSeconds, hundredths};
            for (int f = 0; f < 3; ++f) {
                text[3 * f] = static_cast<char>('0' + fields[f] / 10);
                text[3 * f + 1] = static_cast<char>('0' + fields[f] % 10);
                if (f < 2) text[3 * f + 2] = ':';
            }
            return;
        }
    }
    out = RaceTime(seconds);
}

} // namespace engine::Text
