/*
 * Checks that the shipped axis file loads without an error and that faulty tables are refused with
 * one message naming the entry and field at fault.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/InputAxes.h"

using namespace engine;

TEST(InputAxes, ShippedFileLoads) {
    LogCapture log;
    auto table = LoadAxisTable(std::string(TOLVEX_ASSETS_DIR) + "/input/axes.json");
    ASSERT_TRUE(table);
    // A name may have several entries, and the look-up returns them together.
    EXPECT_EQ(table->Find("Horizontal").size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(InputAxes, FaultsNameTheEntryAndField) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"axes": [{"name": "H", "positive": "Upp"}]})", "axes[0] \"H\", field \"positive\": unknown key \"Upp\""},
        {R"({"axes": [{"name": "H"}, {"name": "G", "type": "wheel"}]})", "axes[1] \"G\", field \"type\""},
        {R"({"axes": [{"name": "H", "gravity": -1}]})", "field \"gravity\""},
        {R"({"axes": [{"name": "P", "type": "gamepad", "dead": 1}]})", "field \"dead\""},
        {R"({"axes": [{"name": "P", "colour": 1}]})", "field \"colour\": unknown field"},
        {R"({"axes": [{"positive": "A"}]})", "every entry needs a name"},
        {R"({"axis": []})", "expected an object with an \"axes\" array"},
        {R"({"axes": [)", "do not parse"},
    };
    // A fresh capture per case keeps the line counts apart. Each faulty text must give no table
    // and exactly one line, which is searched for a part of the message, so the surrounding
    // wording may change.
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(ParseAxisTable(c.text, "test.json")) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_NE(log.lines()[0].text.find(c.message), std::string::npos) << log.lines()[0].text;
    }
}
