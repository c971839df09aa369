/*
 * Captures log output in memory and checks that text, type and count arrive intact. A LogCapture
 * takes over as the sink for as long as it lives and hands back to the previous one at its end, so
 * captures must nest like scopes.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

using engine::Log;
using engine::LogCapture;
using engine::LogType;

namespace {

TEST(LogTest, LinesPassThroughUnchangedWithTheirType) {
    LogCapture capture;
    // Markup tags and JSON quotes must come out as they went in, with no stripping or escaping.
    Log::Info("<color=blue>market-list</color>:::{\"UserId\":1}");
    Log::Warning("careful");
    Log::Error("<b>failed</b>");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "<color=blue>market-list</color>:::{\"UserId\":1}");
    EXPECT_EQ(lines[0].type, LogType::Info);
    EXPECT_EQ(lines[1].type, LogType::Warning);
    EXPECT_EQ(lines[2].text, "<b>failed</b>");
    EXPECT_EQ(lines[2].type, LogType::Error);
}

TEST(LogTest, TheSwitchSilencesEverythingUntilTurnedBackOn) {
    LogCapture capture;
    Log::SetEnabled(false);
    Log::Info("hidden");
    Log::Error("hidden too");
    // The switch is static, so it has to be turned on again here or later tests would log nothing.
    Log::SetEnabled(true);
    Log::Info("shown");
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"shown"});
}

TEST(LogTest, CapturesNestAndRestoreThePreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("inner");
        EXPECT_TRUE(inner.Contains("inner"));
    }
    Log::Info("outer");
    // The inner line went to the inner capture alone, so the outer one does not hold it.
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(LogTest, LinesFromOtherThreadsAreKept) {
    LogCapture capture;
    std::thread worker([] {
        for (int i = 0; i < 100; ++i) Log::Info("worker");
    });
    for (int i = 0; i < 100; ++i) Log::Info("main");
    // Joined before counting, so that all 100 worker lines are in.
    worker.join();
    EXPECT_EQ(capture.lines().size(), 200u);
}

}  // namespace
