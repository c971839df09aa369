/*
 * Sends messages through ApplicationManager::ShowMarquee and follows the text as it scrolls. A
 * message is set at once but stays hidden for a tenth of a second, then makes three passes from
 * the right towards the destination marker before the strip hides. The checks depend on simulated
 * time adding up across the Advance and Tick calls, so changing one step shifts those after it.
 */
#include "shell/MarqueeNotificationController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class MarqueeNotificationControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        manager = ApplicationManagerBuilder::Build();
        marquee = manager->Marquee;
    }

    engine::RectTransform* TextRect() const { return marquee->TxtNotification->rectTransform(); }
    bool TextShown() const { return marquee->TxtNotification->gameObject()->activeSelf(); }
    float TextX() const { return TextRect()->position().x; }

    // Steps frame by frame for `seconds`, counting how often the text jumps back to its start.
    int RestartsOver(double seconds) {
        int restarts = 0;
        float last = TextX();
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            engine::Engine::Tick(1.0 / 60);
            // The text travels left, so its x falls from frame to frame and a rise can only be a
            // restart. The margin of 1 keeps tiny rounding differences from being counted.
            if (TextX() > last + 1) ++restarts;
            last = TextX();
        }
        return restarts;
    }

    ApplicationManager* manager = nullptr;
    MarqueeNotificationController* marquee = nullptr;
};

TEST_F(MarqueeNotificationControllerTest, AMessageStartsPastTheRightEdgeAfterATenthOfASecond) {
    manager->ShowMarquee("Results of Kalyan are out");
    EXPECT_TRUE(marquee->gameObject()->activeSelf());
    EXPECT_EQ(marquee->TxtNotification->text, "Results of Kalyan are out");
    EXPECT_FALSE(TextShown());
    engine::Engine::Advance(0.12);
    EXPECT_TRUE(TextShown());
    EXPECT_EQ(TextRect()->pivot(), (engine::Vector2{1, 0.5f}));
    const float width = TextRect()->rect().width;
    // Rules out a text that has not been measured yet; with a width of 0 the position check below
    // would still hold at x = 100.
    EXPECT_GT(width, 0);
    // With the pivot on the right edge, x is where the text ends. For a width of 400, x is 500 and
    // the text begins at 100, so the gap before it is 100 whatever its length.
    EXPECT_NEAR(TextRect()->anchoredPosition().x, width + 100, 1e-3);
}

TEST_F(MarqueeNotificationControllerTest, AMessageScrollsThreeTimesThenTheStripHides) {
    manager->ShowMarquee("notice");
    // Gets past the initial delay, so the first appearance is not taken for a restart and three
    // passes give a count of two.
    engine::Engine::Advance(0.1);
    // Passes begin at 0.1 s, 10.6 s and 21.1 s; each ends at the destination marker.
    EXPECT_EQ(RestartsOver(31.45), 2);
    EXPECT_TRUE(marquee->gameObject()->activeSelf());
    EXPECT_NEAR(TextX(), marquee->MarqueeDestination->position().x, 5);
    // The clock stands at about 31.55 s here, just before the third pass ends at 31.6 s; this step
    // crosses that point.
    engine::Engine::Advance(0.1);
    EXPECT_FALSE(marquee->gameObject()->activeSelf());
    EXPECT_FALSE(TextShown());
}

TEST_F(MarqueeNotificationControllerTest, ASecondMessageStopsTheFirstWithoutItsCompletion) {
    manager->ShowMarquee("first");
    // Lands in the second pass, which runs from 10.6 s to 21.1 s, so the first message is
    // interrupted while moving.
    engine::Engine::Advance(20);
    // Held before the next call so that the old sequence can still be questioned once the second
    // message has taken over.
    auto first = marquee->sequence;
    manager->ShowMarquee("second");
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(TextShown());
    engine::Engine::Advance(0.12);
    EXPECT_TRUE(TextShown());
    EXPECT_EQ(marquee->TxtNotification->text, "second");
    // The first message would have ended (and hidden the strip) at 31.6 s.
    engine::Engine::Advance(15);
    // About 35.1 s have passed, beyond the first message's end, so a completion left behind would
    // have hidden the strip by now.
    EXPECT_TRUE(marquee->gameObject()->activeSelf());
    // The second message began at 20 s and ends 31.6 s later, at 51.6 s; this brings the clock to
    // about 51.7 s.
    engine::Engine::Advance(16.6);
    EXPECT_FALSE(marquee->gameObject()->activeSelf());
}

}  // namespace
