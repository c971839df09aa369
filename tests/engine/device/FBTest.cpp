/*
 * Checks the FB calls for start-up, login and graph queries, whose answers come from functions a
 * test installs with SetResponder. A call notes its request and returns at once; its callback runs
 * when Engine::AdvanceFrames moves to a later frame, so results are read only after that. FB keeps
 * its state for the whole process, which is why SetUp resets the engine before each test.
 */
#include "engine/device/FB.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {

class FBTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
};

TEST_F(FBTest, InitCompletesOnALaterFrameAndActivationIsCounted) {
    int completions = 0;
    FB::Init([&] { ++completions; });
    // The callback must not run inside Init, so a caller can finish its own set-up before hearing
    // back.
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(FB::IsInitialized());
    Engine::AdvanceFrames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(FB::IsInitialized());
    FB::ActivateApp();
    EXPECT_EQ(FB::activateAppCount(), 1);

    // Without this reset the successful first Init would still count, and the refusal below could
    // not be seen.
    FB::Reset();
    FB::SetResponder({.init = [] { return false; }});
    FB::Init([] {});
    Engine::AdvanceFrames(1);
    EXPECT_FALSE(FB::IsInitialized());
}

TEST_F(FBTest, ALoginTheResponderGrantsSignsTheUserIn) {
    // Filling in the access token is all it takes to grant a login. The token repeats the
    // permissions asked for, so the check further down shows they reached the responder.
    FB::SetResponder({.login = [](const std::vector<std::string>& permissions) {
        LoginResult r;
        r.AccessToken = AccessToken{"token", "42", permissions};
        return r;
    }});
    std::vector<LoginResult> results;
    FB::LogInWithReadPermissions({"public_profile", "email"},
                                 [&](const LoginResult& r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());
    Engine::AdvanceFrames(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(FB::IsLoggedIn());
    // An ASSERT, because the lines after it follow the pointer.
    ASSERT_NE(AccessToken::CurrentAccessToken(), nullptr);
    EXPECT_EQ(AccessToken::CurrentAccessToken()->UserId, "42");
    EXPECT_EQ(AccessToken::CurrentAccessToken()->Permissions,
              (std::vector<std::string>{"public_profile", "email"}));
    // One inner list for each login request, hence the double braces.
    EXPECT_EQ(FB::loginRequests(), (std::vector<std::vector<std::string>>{{"public_profile", "email"}}));
}

// With no responder installed, callers meet the unhappy paths: a cancelled login and a failed
// query, both delivered on the same frame.
TEST_F(FBTest, ByDefaultALoginIsCancelledAndAGraphRequestFails) {
    bool cancelled = false;
    std::string graphError;
    FB::LogInWithReadPermissions({"email"}, [&](const LoginResult& r) { cancelled = r.Cancelled; });
    FB::API("/me?fields=id", HttpMethod::GET, [&](const GraphResult& r) { graphError = r.Error; });
    Engine::AdvanceFrames(1);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(FB::IsLoggedIn());
    EXPECT_FALSE(graphError.empty());
}

TEST_F(FBTest, GraphAnswersComeFromTheResponderWithDefaultsForMissingMembers) {
    FB::SetResponder({.graph = [](const std::string& query, HttpMethod method) {
        GraphResult r;
        // Both the method and the start of the query decide the answer; anything else gets an
        // error instead of data.
        if (method == HttpMethod::GET && query.starts_with("/me"))
            r.ResultDictionary = {{"id", "42"}, {"email", "a@b.c"}};
        else
            r.Error = "unsupported";
        return r;
    }});
    GraphResult got;
    FB::API("/me?fields=id,first_name,last_name,email", HttpMethod::GET,
            [&](const GraphResult& r) { got = r; });
    Engine::AdvanceFrames(1);
    EXPECT_TRUE(got.Error.empty());
    EXPECT_EQ(got.GetValueOrDefault("id"), "42");
    // The query asked for first_name but the answer lacks it. The caller then gets an empty text,
    // or the fallback it passed along.
    EXPECT_EQ(got.GetValueOrDefault("first_name"), "");
    EXPECT_EQ(got.GetValueOrDefault("first_name", "x"), "x");
    EXPECT_EQ(FB::graphRequests(), (std::vector<std::string>{"/me?fields=id,first_name,last_name,email"}));
}

TEST_F(FBTest, TheCoverHandlerGivenToInitHearsTheSdkCoveringTheApp) {
    std::vector<bool> shown;
    FB::Init([] {}, [&](bool isGameShown) { shown.push_back(isGameShown); });
    // The flag tells whether the app is visible, so covering it sends false and uncovering it
    // true. The handler hears this at once, with no frame in between and before Init has
    // completed.
    FB::RaiseCover(false);
    FB::RaiseCover(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace engine
