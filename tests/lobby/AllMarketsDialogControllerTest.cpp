/*
 * Drives the catalogue dialog with raised events and clicks. The fixture opens the lobby and then
 * the catalogue; a market list raised on ApiController's static event fills the rows, which are
 * read back through their ItemMarket components, while outgoing traffic is checked in the recorded
 * requests. The board underneath takes in the same reply, so its own request and rows count here
 * too.
 */
#include "lobby/AllMarketsDialogController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "lobby/ItemMarket.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using lobbytest::Market;

class AllMarketsDialogControllerTest : public lobbytest::LobbyFixture {
protected:
    // The lobby has to be open before the catalogue is taken from screens and initialized. Each
    // case then starts with the dialog open, its request sent and no reply received.
    void SetUp() override {
        LobbyFixture::SetUp();
        OpenLobby();
        catalogue = screens.catalogue;
        catalogue->InitDialog();
    }

    void Reply(const std::vector<MarketModel>& markets) {
        ApiController::EventGetMarketList.Raise(markets);
        engine::Engine::AdvanceFrames(1);
    }
    // Collected afresh on each call, because a reply replaces the rows: call it again after Reply
    // instead of keeping the old pointers.
    std::vector<ItemMarket*> Rows() const {
        std::vector<ItemMarket*> rows;
        for (const auto& row : catalogue->list) rows.push_back(row->GetComponent<ItemMarket>());
        return rows;
    }

    AllMarketsDialogController* catalogue = nullptr;
};

TEST_F(AllMarketsDialogControllerTest, OpeningAsksForTheMarkets) {
    EXPECT_EQ(Requests("market-list").size(), 2u);  // the board's, then the catalogue's
}

TEST_F(AllMarketsDialogControllerTest, ListsEveryMarketWithItsSubscriptionAndSendsNothingWhileFilling) {
    Reply({Market("1", "Morning Star", false), Market("2", "Harbor Day", true),
           Market("3", "Coral Moon", false)});
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->TxtMarketName->text, "Morning\nStar");
    EXPECT_EQ(rows[2]->TxtMarketName->text, "Coral\nMoon");
    EXPECT_FALSE(rows[0]->toggle()->isOn());
    EXPECT_TRUE(rows[1]->toggle()->isOn());
    EXPECT_FALSE(rows[2]->toggle()->isOn());
    // Filling switches the second toggle on; if that counted as a user's change, a subscribe
    // request would appear here.
    EXPECT_TRUE(Requests("market-subscribe").empty());
    // The board, open underneath, rebuilt from the same reply with the followed one only.
    EXPECT_EQ(screens.board->list.size(), 1u);
}

TEST_F(AllMarketsDialogControllerTest, ASecondReplyReplacesTheRows) {
    Reply({Market("1", "A", false), Market("2", "B", true), Market("3", "C", false)});
    Reply({Market("4", "D", false)});
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->TxtMarketName->text, "D");
    Reply({});
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AllMarketsDialogControllerTest, ANewListKeepsTheReadersPlaceAndReopeningStartsAtTheTop) {
    std::vector<MarketModel> markets;
    for (int i = 0; i < 30; ++i)
        markets.push_back(Market(std::to_string(i), "Market " + std::to_string(i), false));
    Reply(markets);
    auto* scroll = catalogue->ItemMarket->GetComponentInParent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    scroll->SetVerticalNormalizedPosition(0.5f);
    const float place = scroll->content->anchoredPosition().y;
    // With content no taller than the view the offset would stay 0, and the comparison below would
    // hold without proving anything. Thirty rows prevent that.
    ASSERT_GT(place, 0);

    Reply(markets);
    engine::Engine::AdvanceFrames(1);  // laid out again without the replaced rows
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, place);
    catalogue->HideDialog();
    catalogue->InitDialog();
    // Vertical position runs from 0 at the bottom to 1 at the top.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(AllMarketsDialogControllerTest, SwitchingARowSendsOneRequestWithItsNewState) {
    Reply({Market("1", "A", false), Market("2", "B", true)});
    ASSERT_TRUE(engine::EventSystem::Click(Rows()[0]->gameObject()));
    ASSERT_TRUE(engine::EventSystem::Click(Rows()[1]->gameObject()));
    // The bodies are compared as whole strings, so the key order and the quoted "True" and "False"
    // matter. Market 1 was off and sends "True"; market 2 was on and sends "False".
    EXPECT_EQ(Requests("market-subscribe"),
              (std::vector<std::string>{R"({"UserId":"7","MarketId":"1","IsSubscribe":"True"})",
                                        R"({"UserId":"7","MarketId":"2","IsSubscribe":"False"})"}));
    // The toggle keeps what the user gave it until the next list.
    EXPECT_TRUE(Rows()[0]->toggle()->isOn());
}

TEST_F(AllMarketsDialogControllerTest, ANewMarketThatIsNotFollowedDoesNotBlink) {
    Reply({Market("1", "A", false, "45", "", true)});
    const engine::Color colour = Rows()[0]->badge()->color();
    engine::Engine::Advance(1.2);
    EXPECT_EQ(Rows()[0]->badge()->color(), colour);
}

TEST_F(AllMarketsDialogControllerTest, BackShowsTheBoardHidesTheCatalogueAndLeavesNoListener) {
    ASSERT_TRUE(engine::EventSystem::Click(catalogue->BtnBack->gameObject()));
    EXPECT_FALSE(catalogue->gameObject()->activeSelf());
    EXPECT_TRUE(screens.board->gameObject()->activeInHierarchy());
    EXPECT_EQ(catalogue->BtnBack->onClick.GetListenerCount(), 0u);
    // No reply came before Back, so a listener still attached to the static event would show up as
    // one row in the list.
    ApiController::EventGetMarketList.Raise({Market("1", "A", false)});
    EXPECT_TRUE(catalogue->list.empty());
}

}  // namespace
