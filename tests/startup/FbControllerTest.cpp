/*
 * Drives FbController through the engine's Facebook layer, with a responder scripting what the SDK
 * answers to initialization, login and Graph requests. CreateController runs the frame in which
 * initialization completes; a login then needs further frames for its own answer and for the
 * profile request that follows it. The FB state is static and shared by the tests, so the fixture
 * resets it, and a scripted initialization has to be installed before the controller is created.
 */
#include "startup/FbController.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/FB.h"

namespace {

using engine::FB;

class FbControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        FB::Reset();
    }
    // The cover test stops the clock, so the scale is put back to 1 for whatever runs next in the
    // process.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Engine::Reset();
    }

    FbController* CreateController() {
        auto* controller = engine::GameObject::Create("FbController")->AddComponent<FbController>();
        engine::Engine::AdvanceFrames(1);  // the SDK's initialization completes
        return controller;
    }

    // A signed-in user 42 whose Graph profile is `profile`.
    static void SignInAs(std::map<std::string, std::string> profile, std::string graphError = {}) {
        engine::FacebookResponder responder;
        // The token lists exactly the permissions asked for, so every request counts as granted in
        // full.
        responder.login = [](const std::vector<std::string>& permissions) {
            engine::LoginResult result;
            result.AccessToken = engine::AccessToken{"token", "42", permissions};
            return result;
        };
        // Captured by value, because the responder is called long after SignInAs has returned.
        responder.graph = [profile, graphError](const std::string&, engine::HttpMethod) {
            engine::GraphResult result;
            result.Error = graphError;
            result.ResultDictionary = profile;
            return result;
        };
        FB::SetResponder(responder);
    }
};

TEST_F(FbControllerTest, CreatingItInitializesTheSdkAndActivatesTheAppOnceReady) {
    FbController* controller = CreateController();
    EXPECT_EQ(FbController::Instance.Get(), controller);
    EXPECT_TRUE(FB::IsInitialized());
    EXPECT_EQ(FB::activateAppCount(), 1);
}

TEST_F(FbControllerTest, AFailedInitializationIsOnlyLogged) {
    // Has to come before CreateController, whose single frame already completes the
    // initialization.
    FB::SetResponder({.init = [] { return false; }});
    engine::LogCapture log;
    CreateController();
    EXPECT_TRUE(log.Contains("Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(FB::activateAppCount(), 0);
}

TEST_F(FbControllerTest, TheSdkCoveringTheAppStopsItsClockUntilUncovered) {
    CreateController();
    // The argument says whether the app is visible: false stops the clock, true lets it run.
    FB::RaiseCover(false);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    FB::RaiseCover(true);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(FbControllerTest, LoginAsksForTheReadPermissionsAndTheBasicProfile) {
    SignInAs({{"id", "42"}});
    FbController* controller = CreateController();
    controller->Login([](const FbUser&) {}, [] {});
    engine::Engine::AdvanceFrames(3);
    ASSERT_EQ(FB::loginRequests().size(), 1u);
    EXPECT_EQ(FB::loginRequests()[0], (std::vector<std::string>{"public_profile", "email"}));
    // Comparing the whole list also shows that one login leads to a single Graph request.
    EXPECT_EQ(FB::graphRequests(), std::vector<std::string>{"/me?fields=id,first_name,last_name,email"});
}

TEST_F(FbControllerTest, TheGraphProfileBecomesTheUserRecord) {
    struct Case {
        std::map<std::string, std::string> profile;
        std::string name;
        std::optional<std::string> email;
    };
    // The name is first name, space, last name, with a missing part left empty: "Asha" alone gives
    // "Asha " and neither gives " ". A missing email stays nullopt instead of becoming an empty
    // text.
    const std::vector<Case> cases = {
        {{{"id", "42"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"email", "a@x.in"}},
         "Asha Rao",
         "a@x.in"},
        {{{"id", "42"}, {"first_name", "Asha"}}, "Asha ", std::nullopt},
        {{{"id", "42"}}, " ", std::nullopt},
    };
    for (const Case& c : cases) {
        // Gives each case a reset engine and FB, so it has to run before SignInAs installs the
        // case's responder.
        SetUp();
        SignInAs(c.profile);
        std::vector<FbUser> users;
        CreateController()->Login([&](const FbUser& user) { users.push_back(user); }, [] { FAIL(); });
        engine::Engine::AdvanceFrames(3);
        // Must be an ASSERT, since users[0] is read below.
        ASSERT_EQ(users.size(), 1u) << c.name;
        EXPECT_EQ(users[0].UserId, "42");
        EXPECT_EQ(users[0].Name, c.name);
        EXPECT_EQ(users[0].Email, c.email);
        EXPECT_EQ(users[0].ProfilePic, FB::GraphApiHost + "/42/picture?type=large&return_ssl_resources=1");
    }
}

TEST_F(FbControllerTest, AGraphErrorReportsFailureAndACancelledLoginReportsNothing) {
    SignInAs({{"id", "42"}}, "Graph unavailable");
    int successes = 0, failures = 0;
    FbController* controller = CreateController();
    controller->Login([&](const FbUser&) { ++successes; }, [&] { ++failures; });
    engine::Engine::AdvanceFrames(3);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);

    FB::LogOut();
    FB::SetResponder({});  // the desktop's default: the login is cancelled
    // Starts after the first login, so the message found below can only come from the cancelled
    // one.
    engine::LogCapture log;
    controller->Login([&](const FbUser&) { ++successes; }, [&] { ++failures; });
    engine::Engine::AdvanceFrames(3);
    EXPECT_TRUE(log.Contains("User cancelled login"));
    // The counters carry over from the first half: still 0 and 1, so the cancelled login called
    // neither callback.
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
}

TEST_F(FbControllerTest, ASecondLoginTakesOverTheCallbacksOfTheFirst) {
    SignInAs({{"id", "42"}});
    FbController* controller = CreateController();
    int first = 0, second = 0;
    // No frame runs between the two calls, so the first login is still pending when the second
    // replaces its callbacks.
    controller->Login([&](const FbUser&) { ++first; }, [] {});
    controller->Login([&](const FbUser&) { ++second; }, [] {});
    engine::Engine::AdvanceFrames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);  // both completions reach the newer caller
}

}  // namespace
