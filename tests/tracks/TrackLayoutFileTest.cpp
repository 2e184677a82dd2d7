/*
 * Checks how JSON text becomes a track layout and how a track name becomes a file path. Parsing
 * and loading both return a result that tests false on failure and put the reason in the caller's
 * error string. The cases cover a layout with its fields filled in, texts that must each be
 * refused with a telling message, and names that must not yield a path.
 */
#include <gtest/gtest.h>

#include "tracks/TrackLayoutFile.h"

using namespace Tolvex::Tracks;

TEST(TrackLayoutFileTest, ReadsEveryField) {
    std::string error;
    const auto layout = ParseTrackLayout(R"({
        "name": "Environment-0", "title": "Test Ring", "roadWidth": 10, "runoff": 3, "gridSlots": 14,
        "ground": "HeightField",
        "theme": {"ground": "#ff0000", "skyTop": [0, 0.5, 1], "fogDensity": 0.01, "props": "rocks"},
        "nodes": [[0, 0], [0, 100, 5], [100, 100, 5, 8], [100, 0, 0, 0, 14]]
    })", "test.json", error);
    // Stops the test here on failure, since the checks below dereference the result.
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->name, "Environment-0");
    EXPECT_EQ(layout->title, "Test Ring");
    EXPECT_EQ(layout->gridSlots, 14);
    EXPECT_EQ(layout->ground, GroundKind::HeightField);
    EXPECT_FLOAT_EQ(layout->theme.ground.x, 1);
    EXPECT_FLOAT_EQ(layout->theme.skyTop.y, 0.5f);
    EXPECT_EQ(layout->theme.props, "rocks");
    ASSERT_EQ(layout->nodes.size(), 4u);
    // A node lists x, z, height, banking and width, and the later numbers may be left out: [0,
    // 100, 5] has height 5.
    EXPECT_FLOAT_EQ(layout->nodes[1].y, 5);
    EXPECT_FLOAT_EQ(layout->nodes[2].banking, 8);
    // The fifth number, 14, overrides the road width for this node; node 0 gives none and falls
    // back to roadWidth, 10.
    EXPECT_FLOAT_EQ(layout->WidthAt(layout->nodes[3]), 14);
    EXPECT_FLOAT_EQ(layout->WidthAt(layout->nodes[0]), 10);
}

TEST(TrackLayoutFileTest, RefusesWhatIsNotALayoutNamingFileAndKey) {
    // Leaves the enclosing object open, so the first case, which adds no brace, is broken JSON.
    const std::string nodes = R"("nodes": [[0, 0], [0, 100], [100, 100]])";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{ \"name\": \"x\", " + nodes, "not valid JSON"},
        {"{ \"nodes\": [[0, 0], [0, 100], [100, 100]] }", "name: missing"},
        {"{ \"name\": \"x\", \"nodes\": [[0, 0], [0, 100]] }", "at least 3 nodes"},
        {"{ \"name\": \"x\", \"roadwidth\": 12, " + nodes + " }", "roadwidth: unknown key"},
        {"{ \"name\": \"x\", \"roadWidth\": 2, " + nodes + " }", "roadWidth: 2 is outside"},
        {"{ \"name\": \"x\", \"nodes\": [[0, 0], [0, 100], [100]] }", "nodes[2]: expected"},
        {"{ \"name\": \"x\", \"nodes\": [[0, 0], [0, 100], [100, 100, 0, 45]] }", "nodes[2][3]: 45 is outside"},
        {"{ \"name\": \"x\", \"nodes\": [[0, 0], [0, \"a\"], [100, 100]] }", "nodes[1][1]: expected a number"},
        {"{ \"name\": \"x\", \"ground\": \"Hilly\", " + nodes + " }", "ground: expected \"Flat\" or \"HeightField\""},
        {"{ \"name\": \"x\", \"theme\": {\"skyTop\": \"#12345\"}, " + nodes + " }", "theme.skyTop: expected \"#rrggbb\""},
        {"{ \"name\": \"x\", \"theme\": {\"sky\": 1}, " + nodes + " }", "theme.sky: unknown key"},
        {"{ \"name\": \"x\", \"gridSlots\": 2.5, " + nodes + " }", "gridSlots: expected a whole number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseTrackLayout(c.text, "bad.json", error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so the file name
        // must lead the message.
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(TrackLayoutFileTest, NamesArePlainFileNames) {
    EXPECT_EQ(TrackLayoutPath("assets", "Environment-3"), "assets/tracks/Environment-3.json");
    for (const char* name : {"", "../secrets", "a/b", "a\\b", ".."}) {
        // A refused name gives an empty path, and loading that must fail with a message too.
        EXPECT_EQ(TrackLayoutPath("assets", name), "") << name;
        std::string error;
        EXPECT_FALSE(LoadTrackLayout(TrackLayoutPath("assets", name), error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(LoadTrackLayout("/nonexistent/tracks/none.json", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}
