// Results as they happen: the service announces each declaration to the running app, the board
// comes back after the service restarts, and a start shows the last board saved for its user.
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "lobby/BoardFreshness.h"
#include "service/AdminCommands.h"
#include "tests/e2e/WholeAppFixture.h"

namespace {

using engine::Color;
using wholeapp::WholeAppTest;

class WholeAppLive : public WholeAppTest {
protected:
    // The operator's command on the service's data file, as from another process.
    void Admin(const std::vector<std::string>& command) {
        std::ostringstream out, err;
        ASSERT_EQ(service::AdminCommands::Run(serviceSettings, command, *clock, out, err), 0) << err.str();
    }
    // The user follows these markets, and the board has shown them.
    void Follow(const std::vector<std::string>& names) {
        {
            auto store = Store();
            for (const auto& name : names)
                store->SetFollow(UserIdAtService(), store->FindMarket(name)->Id, true);
        }
        board()->Resync();
        ASSERT_TRUE(Until([&] { return board()->list.size() == names.size() && !Busy(); }));
    }
    std::vector<std::string> Today() const {
        std::vector<std::string> results;
        for (ItemMarket* row : Rows(board()->list)) results.push_back(row->TxtResultToday->text);
        return results;
    }
    ItemMarket* Row(size_t index) const { return Rows(board()->list).at(index); }
    std::string Updated() const { return board()->Freshness->TxtUpdated->text; }
};

TEST_F(WholeAppLive, ADeclaredResultUpdatesItsRowInPlaceAndBlinksWithoutAMarketList) {
    ReachLobby();
    Follow({"Morning Star", "Sunrise Gold"});
    const auto rows = board()->list;
    const int lists = Requests("market-list");

    // A market the user does not follow first: announced, yet no row changes. The followed one
    // is announced after it, so once its row shows, the other announcement has been heard.
    Admin({"declare", "Silver Bay", "77"});
    Admin({"declare", "Sunrise Gold", "42"});
    ASSERT_TRUE(Until([&] { return Today() == std::vector<std::string>{"-", "42"}; })) << Today()[1];
    EXPECT_EQ(Requests("market-list"), lists);
    ASSERT_EQ(board()->list.size(), 2u);
    EXPECT_EQ(board()->list[0].Get(), rows[0].Get());
    EXPECT_EQ(board()->list[1].Get(), rows[1].Get());
    EXPECT_EQ(RowNames(board()->list), (std::vector<std::string>{"Morning\nStar", "Sunrise\nGold"}));
    EXPECT_FALSE(Row(0)->IsNew);
    EXPECT_TRUE(Row(1)->IsNew);

    engine::Image* badge = Row(1)->badge();
    const Color transparent(1, 1, 1, 0), red(1, 0, 0, 1);
    std::vector<Color> seen{badge->color()};
    for (int i = 0; i < 3; ++i) {
        engine::Engine::Advance(0.5);
        seen.push_back(badge->color());
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] == red ? transparent : red) << i;
    EXPECT_NE(Row(0)->badge()->color(), red);
}

TEST_F(WholeAppLive, AfterTheServiceRestartsTheBoardShowsWhatWasDeclaredMeanwhileAndHearsWhatFollows) {
    ReachLobby();
    Follow({"Sunrise Gold"});

    const unsigned short port = service->port();
    service->Stop();
    ASSERT_TRUE(Until(
        [&] { return ServerManager::Instance->ConnectionState() != engine::ConnectionStates::Connected; }));
    Admin({"declare", "Sunrise Gold", "42"});
    StartService(port);

    ASSERT_TRUE(Until([&] { return Today() == std::vector<std::string>{"42"}; }));
    ASSERT_TRUE(Until([&] {
        return ServerManager::Instance->ConnectionState() == engine::ConnectionStates::Connected && !Busy();
    }));
    // Back on the hub: the next declaration is announced.
    const int lists = Requests("market-list");
    Admin({"declare", "Sunrise Gold", "43"});
    ASSERT_TRUE(Until([&] { return Today() == std::vector<std::string>{"43"}; }));
    EXPECT_EQ(Requests("market-list"), lists);
}

// What the board showed at the end of each frame of the lobby, until `done`.
struct BoardFilm {
    struct Frame {
        std::vector<std::string> today;
        std::string updated;
        bool replied;  // the market list's reply had been handled
    };
    std::vector<Frame> frames;
};

TEST_F(WholeAppLive, ASecondStartShowsTheSavedBoardBeforeTheFirstReplyThenTheFreshOne) {
    ReachLobby();
    Follow({"Morning Star", "Sunrise Gold"});
    ASSERT_EQ(Today(), (std::vector<std::string>{"-", "-"}));

    // The app goes away; a result comes out before it starts again.
    CloseHub();
    engine::Engine::Reset();
    engine::PlayerPrefs::Close();
    engine::SecurePrefs::Close();
    Admin({"declare", "Sunrise Gold", "42"});
    log.Clear();

    // The first picture is taken the moment the lobby's scene is built, when its board has just
    // sent its request: a reply that comes back quickly is handled before that frame ends, so
    // the end of the first frame may already show the fresh list.
    BoardFilm film;
    auto record = [&] {
        film.frames.push_back({Today(), Updated(), log.Contains("Response Api :: market-list")});
    };
    auto opened = engine::SceneManager::activeSceneChanged.Subscribe([&](engine::Scene, engine::Scene) {
        if (lobby() && film.frames.empty()) record();
    });
    auto hook = engine::Engine::AddFrameHook(engine::FramePhase::EndOfFrame, [&] {
        if (lobby()) record();
    });
    StartApp();
    ASSERT_TRUE(Until([&] { return lobby() && Today() == std::vector<std::string>{"-", "42"}; }));
    engine::Engine::RemoveFrameHook(hook);

    ASSERT_FALSE(film.frames.empty());
    const auto& first = film.frames.front();
    EXPECT_FALSE(first.replied);
    EXPECT_EQ(first.today, (std::vector<std::string>{"-", "-"}));
    EXPECT_NE(first.updated.find("not yet confirmed"), std::string::npos) << first.updated;
    EXPECT_EQ(Updated().find("not yet confirmed"), std::string::npos) << Updated();
    EXPECT_EQ(Updated().rfind(BoardFreshness::kUpdated, 0), 0u) << Updated();
}

TEST_F(WholeAppLive, AnotherStoredUserNeverSeesTheSavedBoard) {
    ReachLobby();
    Follow({"Morning Star", "Sunrise Gold"});

    // The same data folder on another phone: another guest.
    CloseHub();
    engine::Engine::Reset();
    engine::PlayerPrefs::Close();
    engine::SecurePrefs::Close();
    engine::DeviceProfile::Current().deviceUniqueIdentifier = "another-phone";
    log.Clear();

    BoardFilm film;
    auto hook = engine::Engine::AddFrameHook(engine::FramePhase::EndOfFrame, [&] {
        if (!lobby()) return;
        film.frames.push_back({Today(), Updated(), log.Contains("Response Api :: market-list")});
    });
    ReachLobby();
    engine::Engine::RemoveFrameHook(hook);

    EXPECT_NE(PreferenceManager::GetUserProfile()->UserId, std::to_string(UserIdAtService()));
    ASSERT_FALSE(film.frames.empty());
    for (const auto& frame : film.frames) {
        EXPECT_TRUE(frame.today.empty());
        EXPECT_EQ(frame.updated.find("not yet confirmed"), std::string::npos) << frame.updated;
    }
    EXPECT_EQ(PreferenceManager::GetMarketBoard()->UserId, PreferenceManager::GetUserProfile()->UserId);
}

}  // namespace
