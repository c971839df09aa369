/*
 * Tests the repeating internet check of ApplicationManager against a loopback HTTP server. The
 * fixture turns both events of the manager into one list of numbers, so a test can compare the
 * whole sequence of outcomes. A test either lets the timer start probes by advancing engine time,
 * or cancels the timer and starts one by hand. PumpUntil waits for real socket traffic, while
 * Advance moves the engine clock on which the timer and the time limit run. The server's route has
 * to be set before the probe that should meet it.
 */
#include "shell/ApplicationManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/DeviceProfile.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// What the probe reported: a lag, or -1 for "no data connection", -2 for "request failed".
class ApplicationManagerProbeTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        manager = engine::GameObject::Create("ApplicationManager")->AddComponent<ApplicationManager>();
        // Adding the manager switches the log off as it becomes active, so the log goes on again
        // after that, for the tests that capture it.
        engine::Log::SetEnabled(true);
        manager->eventIsConnectedToInternet += [this](int64_t lag) { reports.push_back(lag); };
        manager->eventIsDisconnectedFromInternet +=
            [this](bool dataOn) { reports.push_back(dataOn ? -2 : -1); };
        ApplicationManager::SetProbeURL(server.Url("/probe"));
    }

    // One probe started by hand, without the timer, run on real sockets until it reports.
    void ProbeOnce() {
        // Without the timer no tick can add a second report while the sockets are pumped.
        manager->CancelInvoke();
        manager->StartInternetConnectionCheck();
        ASSERT_TRUE(engine::Engine::PumpUntil([this] { return !reports.empty(); }, 10));
    }

    testsupport::LoopbackHttpServer server;
    ApplicationManager* manager = nullptr;
    std::vector<int64_t> reports;
};

TEST_F(ApplicationManagerProbeTest, OfflineEveryTimerTickReportsNoDataConnectionWithoutARequest) {
    engine::DeviceProfile::Current().internetReachability = engine::NetworkReachability::NotReachable;
    engine::LogCapture log;
    engine::Engine::Advance(0.15);
    EXPECT_TRUE(reports.empty());
    // Now at 0.25 s, past the first tick at 0.2 s. Ticks follow every 2 s, so by 4.25 s those at
    // 0.2, 2.2 and 4.2 s make three reports.
    engine::Engine::Advance(0.1);
    EXPECT_EQ(reports, std::vector<int64_t>{-1});
    engine::Engine::Advance(4);
    EXPECT_EQ(reports, (std::vector<int64_t>{-1, -1, -1}));
    EXPECT_TRUE(log.Contains("Please check your data connection"));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ApplicationManagerProbeTest, AnErrorStatusReportsAFailedRequest) {
    for (int status : {404, 503}) {
        // ProbeOnce waits until the list is not empty, so a report left from the case before would
        // end the wait at once.
        reports.clear();
        server.Route("/probe", {.status = status});
        ProbeOnce();
        EXPECT_EQ(reports, std::vector<int64_t>{-2}) << status;
    }
}

TEST_F(ApplicationManagerProbeTest, AProbeThatIsNeverAnsweredFailsAfterTwoSeconds) {
    server.Route("/probe", {.neverAnswer = true});
    manager->CancelInvoke();
    manager->StartInternetConnectionCheck();
    // The request has to reach the server first, so that what follows tests a missing answer and
    // not a slow connection.
    ASSERT_TRUE(engine::Engine::PumpUntil([this] { return server.Requests().size() == 1; }, 10));
    // Just under the two-second limit; the next step takes it to 2.1 s, just over.
    engine::Engine::Advance(1.9);
    EXPECT_TRUE(reports.empty());
    engine::Engine::Advance(0.2);
    EXPECT_EQ(reports, std::vector<int64_t>{-2});
}

TEST_F(ApplicationManagerProbeTest, TheLagIsInWholeTenthsOfASecondOfTheWallClock) {
    struct Case {
        double seconds;
        int64_t lag;
    };
    // Parts of a tenth are cut off and not rounded: 1.25 s is 12.5 tenths and gives 12, and 0.09 s
    // gives 0. Both stay under the two-second limit, so the held reply does not count as a
    // failure.
    for (Case c : {Case{1.25, 12}, Case{0.09, 0}}) {
        reports.clear();
        engine::DateTime::SetNow(engine::DateTime(2024, 3, 2, 10, 0, 0));
        // The body is held back until the wall clock has moved on by the case's time.
        testsupport::LoopbackHttpServer slow;
        slow.Route("/probe", {.status = 200, .body = "ok", .pauseAfterBytes = 0});
        ApplicationManager::SetProbeURL(slow.Url("/probe"));
        manager->CancelInvoke();
        manager->StartInternetConnectionCheck();
        ASSERT_TRUE(engine::Engine::PumpUntil([&] { return slow.Requests().size() == 1; }, 10));
        engine::Engine::Advance(c.seconds, 100);
        EXPECT_EQ(reports, std::vector<int64_t>{});
        slow.Resume();
        ASSERT_TRUE(engine::Engine::PumpUntil([this] { return !reports.empty(); }, 10));
        EXPECT_EQ(reports, std::vector<int64_t>{c.lag}) << c.seconds;
    }
}

TEST_F(ApplicationManagerProbeTest, StoppingSilencesTheLatestProbeButNotTheTimer) {
    server.Route("/probe", {.status = 200, .body = "ok", .pauseAfterBytes = 0});
    engine::Engine::Advance(0.25);  // the first tick at 0.2 s started a probe
    ASSERT_TRUE(engine::Engine::PumpUntil([&] { return server.Requests().size() == 1; }, 10));
    // The reply is held back, so the probe is stopped while it is still waiting for the body.
    manager->StopCalculatingNetworkLag();
    EXPECT_FALSE(manager->CNetworkLag.IsRunning());
    server.Route("/probe", {.status = 200, .body = "ok"});
    // Lets the held reply of the stopped probe go; it must arrive unheard. The route set above
    // serves the next probe at once.
    server.Resume();
    engine::Engine::Advance(1.9);  // 2.15 s
    EXPECT_TRUE(reports.empty());
    engine::Engine::Advance(0.1);  // the tick at 2.2 s
    ASSERT_TRUE(engine::Engine::PumpUntil([this] { return !reports.empty(); }, 10));
    EXPECT_EQ(reports.size(), 1u);
    // The real lag is not known in advance, but 0 or more rules out both failure codes.
    EXPECT_GE(reports.front(), 0);
}

TEST_F(ApplicationManagerProbeTest, BecomingInactiveEndsTheTimerForGood) {
    engine::DeviceProfile::Current().internetReachability = engine::NetworkReachability::NotReachable;
    manager->gameObject()->SetActive(false);
    // Becoming active again does not bring the timer back. A running timer would have ticked at
    // 0.2, 2.2 and 4.2 s within the 5 s below.
    manager->gameObject()->SetActive(true);
    engine::Engine::Advance(5);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
