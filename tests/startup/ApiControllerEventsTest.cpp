/*
 * Checks that a static event counts registrations: a handler added twice is called twice per raise
 * and needs two removals.
 */
#include "startup/ApiControllerEvents.h"

#include <gtest/gtest.h>

namespace {

struct Screen {
    int calls = 0;
    size_t lastCount = 0;
    void OnMarketList(const std::vector<MarketModel>& markets) {
        ++calls;
        lastCount = markets.size();
    }
};

TEST(ApiControllerEventsTest, AScreenAddedTwiceHearsEachReplyTwiceUntilRemoved) {
    Screen screen;
    auto& event = ApiControllerEvents::EventGetMarketList;
    const ApiControllerEvents::DelegateGetMarketList handler(&screen, &Screen::OnMarketList);
    event += handler;
    event += handler;
    event.Raise(std::vector<MarketModel>(3));
    EXPECT_EQ(screen.calls, 2);
    EXPECT_EQ(screen.lastCount, 3u);
    // One removal takes out one registration, so both are needed before the event is empty and
    // holds no pointer to the local screen.
    event -= handler;
    event -= handler;
    event.Raise({});
    EXPECT_EQ(screen.calls, 2);
    EXPECT_TRUE(event.empty());
}

}  // namespace
