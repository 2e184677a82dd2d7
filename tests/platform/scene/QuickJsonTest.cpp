#include "platform/scene/QuickJson.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The dump tells the kinds of number apart (1, 1.0 and -1 are unsigned, double, signed), which
// comparing the values would not.
void ExpectSameAsGeneralParser(const std::string& text, const std::string& what) {
    const std::optional<Json> quick = QuickParseJson(text);
    ASSERT_TRUE(quick.has_value()) << what;
    EXPECT_EQ(quick->dump(), Json::parse(text).dump()) << what;
}

TEST(QuickJsonTest, ReadsWhatTheGeneralParserReads) {
    const char* cases[] = {
        R"({"a": 1, "b": -2, "c": 3.0, "d": -0.5e-3, "e": 1E+2, "f": 18446744073709551615})",
        R"({"n": -9223372036854775808, "zero": -0, "small": 4.9406564584124654e-324, "pi": 3.14159265358979})",
        R"([true, false, null, "", "tab\tquote\" slash\/ back\\ \b\f\n\r", [], {}, [[1], {"x": [2]}]])",
        R"({"twice": 1, "other": 2, "twice": 3})",
        " \r\n\t 7 \n",
        R"("text")",
    };
    for (const char* text : cases) ExpectSameAsGeneralParser(text, text);
}

// Everything the game loads at start-up takes the quick path and reads the same.
TEST(QuickJsonTest, ReadsEveryShippedJsonFileAsTheGeneralParserDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TOLVEX_ASSETS_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ExpectSameAsGeneralParser(text.str(), entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 20);
}

// Faults and the rarer forms are left to the general parser, which explains faults.
TEST(QuickJsonTest, DeclinesFaultsAndRareForms) {
    const std::string cases[] = {
        "", "   ", "{", "[1,]", "{\"a\" 1}", "{\"a\": 1,}", "01", "1.", ".5", "-", "1e", "+1", "tru", "nul",
        "[1] x", "\"open", "\"a\x01\"", "\"\\x\"", "\"\\u0041\"", "\"caf\xc3\xa9\"", "\xef\xbb\xbf{}",
        "18446744073709551616", "-9223372036854775809", "1e400", std::string(300, '[') + std::string(300, ']'),
    };
    for (const std::string& text : cases) EXPECT_FALSE(QuickParseJson(text).has_value()) << text;
}

} // namespace
} // namespace engine
