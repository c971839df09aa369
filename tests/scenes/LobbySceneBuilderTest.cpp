/*
 * Builds the lobby on a screen of fixed size, fills it through the events and callbacks that
 * normally bring the service's data, and measures the resulting layout. Each test delivers its
 * data, advances a frame and then compares world rectangles: rows must follow one another without
 * overlap, and texts must fit their boxes and the screen. The engine and the screen source are
 * global, so the fixture sets them up before each test and clears them afterwards.
 */
#include "scenes/LobbySceneBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "lobby/AllMarketsDialogController.h"
#include "lobby/ItemMarket.h"
#include "lobby/LobbyController.h"
#include "lobby/MonthlyReportDialogController.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "startup/ApiControllerEvents.h"

namespace {

// The cast is unchecked, so the object must be a UI object whose transform is a RectTransform.
engine::Rect WorldRect(const engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->transform())->worldRect();
}
// Half a unit of slack on each side absorbs rounding: against a right edge of 1080, an inner edge
// at 1080.4 passes and one at 1080.6 does not.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e &&
           inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}
// The comparisons are strict, so rectangles that only touch do not overlap: rows from 0 to 100 and
// from 100 to 200 may be stacked without a gap.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every market of the demo service, with the longest texts a row shows.
std::vector<MarketModel> TwelveMarkets(bool subscribe) {
    std::vector<MarketModel> markets;
    for (const char* name :
         {"Morning Star", "Sunrise Gold", "Silver Bay", "Harbor Day", "Lotus Noon", "River Crown",
          "Amber Field", "Cedar Point", "Golden Hill", "Maple Evening", "Coral Moon", "Royal Night"}) {
        MarketModel m;
        // The size is read before this market is added, so ids run from 1 to 12.
        m.MarketId = std::to_string(markets.size() + 1);
        m.MarketName = name;
        m.ResultToday = "99";
        m.ResultPre = "99";
        m.ResultTime = "10:45 PM";
        m.IsSubscribe = subscribe;
        markets.push_back(m);
    }
    return markets;
}

// The lobby's screens on the phone's 1080x2340 screen, filled as the service fills them, with
// no service behind them.
class LobbySceneBuilderTest : public testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty engine, and sets the screen before the build so that the scene is
        // laid out for the phone's size from its first frame.
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource([] { return engine::Canvas::ScreenInfo{1080, 2340, 420}; });
        screens = LobbySceneBuilder::BuildScene();
        engine::Engine::AdvanceFrames(1);
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource({});
    }

    // Every text on screen fits its rectangle, and everything lies on the screen.
    void ExpectReadable(const engine::GameObject* root) {
        const engine::Rect screen{0, 0, 1080, 2340};
        for (engine::Text* text : root->GetComponentsInChildren<engine::Text>()) {
            const engine::Rect r = WorldRect(text->gameObject());
            EXPECT_TRUE(Inside(r, screen)) << text->gameObject()->name() << " \"" << text->text << "\"";
            // The preferred size is what the text needs at its current settings. If it exceeds the
            // rectangle, the text would spill over or be cut, even where the rectangle itself lies
            // on the screen.
            EXPECT_LE(text->preferredWidth(), r.width + 0.5f)
                << text->gameObject()->name() << " \"" << text->text << "\"";
            EXPECT_LE(text->preferredHeight(), r.height + 0.5f)
                << text->gameObject()->name() << " \"" << text->text << "\"";
        }
    }
    void ExpectRowsStacked(const std::vector<engine::WeakRef<engine::GameObject>>& rows) {
        // Starts at 1 because each row is compared with the one before it. A list of no rows or
        // one row passes, so the tests assert the count first.
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_FALSE(Overlap(WorldRect(rows[i - 1].Get()), WorldRect(rows[i].Get()))) << i;
            // World y grows upwards, so a row further down the screen has the smaller y.
            EXPECT_LT(WorldRect(rows[i].Get()).y, WorldRect(rows[i - 1].Get()).y) << i;
        }
    }

    LobbySceneBuilder::Screens screens;
};

TEST_F(LobbySceneBuilderTest, TheBoardShowsTwelveFollowedMarketsOnOneScreen) {
    ApiControllerEvents::EventGetMarketList.Raise(TwelveMarkets(true));
    engine::Engine::AdvanceFrames(1);
    // The count is asserted before back() is used below, which needs a list that is not empty.
    ASSERT_EQ(screens.board->list.size(), 12u);
    ExpectRowsStacked(screens.board->list);
    ExpectReadable(screens.lobby->gameObject());
    // The last row is the one closest to the add button, so a list grown too long would run into
    // it here.
    EXPECT_FALSE(Overlap(WorldRect(screens.board->list.back().Get()),
                         WorldRect(screens.board->BtnAddMoreMarket->gameObject())));
}

TEST_F(LobbySceneBuilderTest, TheCatalogueShowsEveryDemoMarketOnOneScreen) {
    // The dialog is opened before the list arrives, so the rows are built by the event and not by
    // the opening.
    screens.catalogue->InitDialog();
    ApiControllerEvents::EventGetMarketList.Raise(TwelveMarkets(false));
    engine::Engine::AdvanceFrames(1);
    ASSERT_EQ(screens.catalogue->list.size(), 12u);
    ExpectRowsStacked(screens.catalogue->list);
    ExpectReadable(screens.catalogue->gameObject());
}

TEST_F(LobbySceneBuilderTest, TheReportShowsTheTitleRowAndThirtyOneDaysOnOneScreen) {
    screens.report->InitDialog();
    // The market names and the month's grid arrive separately: the names come through this event,
    // the grid through the success callback called below.
    ApiControllerEvents::EventGetMarketNameList.Raise(TwelveMarkets(false));
    GamesModel games;
    games.Game = "Maple Evening";
    // The grid's first row holds the column titles. Of the 32 rows added, this one goes to
    // ItemMarketResultHeader and the 31 days go to columnList.
    games.MarketResult.push_back({"Date", "Jan", "Feb", "Mar", "Apr", "May", "Jun"});
    for (int d = 1; d <= 31; ++d)
        games.MarketResult.push_back({std::to_string(d), "99", "99", "99", "99", "99", "99"});
    screens.report->OnApiSuccessMarketMonthResult(games);
    engine::Engine::AdvanceFrames(1);
    ASSERT_EQ(screens.report->columnList.size(), 31u);
    ExpectRowsStacked(screens.report->columnList);
    // The header is not part of columnList, so the stacking check above does not cover it against
    // the first day.
    EXPECT_FALSE(Overlap(WorldRect(screens.report->ItemMarketResultHeader.Get()),
                         WorldRect(screens.report->columnList.front().Get())));
    // Index 9 counts from zero and is Maple Evening. Setting it without notifying changes the
    // shown name but does not start the dropdown's change handling, so the filled grid stays as it
    // is.
    screens.report->DropdownGames->SetValueWithoutNotify(9);  // the longest name
    ExpectReadable(screens.report->gameObject());
}

}  // namespace
