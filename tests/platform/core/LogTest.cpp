/*
 * Captures nest: outer keeps collecting while inner is open, so it holds both inner lines as well,
 * and the later error sits at index 2.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"

TEST(Log, CapturesEveryLevelInOrder) {
    engine::LogCapture outer;
    {
        engine::LogCapture inner;
        engine::Log::Info("Loading");
        engine::Log::Warning("careful");
        EXPECT_TRUE(inner.Contains(engine::LogLevel::Information, "Loading"));
        EXPECT_EQ(inner.Count(engine::LogLevel::Warning), 1);
    }
    engine::Log::Error("broken");
    ASSERT_EQ(outer.lines().size(), 3u);
    EXPECT_EQ(outer.lines()[2].level, engine::LogLevel::Error);
}
