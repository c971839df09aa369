/*
 * Checks that push tokens and messages wait until a handler is listening and are then handed over
 * as frames advance. The Deliver calls play the part of the push service. The events outlive a
 * single test, so SetUp resets what is waiting and TearDown removes the handlers.
 */
#include "engine/device/PushMessaging.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace engine {
namespace {

class PushMessagingTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // The handlers refer to local variables of the test, so they must be gone before another test
    // can raise the events.
    void TearDown() override {
        PushMessaging::TokenReceived.Clear();
        PushMessaging::MessageReceived.Clear();
    }
};

TEST_F(PushMessagingTest, ATokenWaitsForAHandlerAndArrivesOnAFrameOnce) {
    PushMessaging::DeliverToken("token-1");
    Engine::AdvanceFrames(2);  // nobody listens yet: it waits

    std::vector<std::string> tokens;
    PushMessaging::TokenReceived += [&](PushMessaging::Sender sender, const TokenReceivedEventArgs& e) {
        EXPECT_EQ(sender, nullptr);
        tokens.push_back(e.Token);
    };
    // Subscribing alone delivers nothing; the waiting token arrives with the next frame.
    EXPECT_TRUE(tokens.empty());
    Engine::AdvanceFrames(1);
    EXPECT_EQ(tokens, (std::vector<std::string>{"token-1"}));
    // An empty token is passed on like any other, and three frames show that it arrives just once.
    PushMessaging::DeliverToken("");
    Engine::AdvanceFrames(3);
    EXPECT_EQ(tokens, (std::vector<std::string>{"token-1", ""}));
}

TEST_F(PushMessagingTest, MessagesArriveInOrderAndAResetDropsWhatWaits) {
    std::vector<std::string> ids;
    PushMessaging::MessageReceived +=
        [&](PushMessaging::Sender, const MessageReceivedEventArgs& e) { ids.push_back(e.Message.MessageId); };
    PushMessaging::DeliverMessage(
        {.From = "server", .MessageId = "1", .Data = {{"k", "v"}}, .Notification = {}});
    PushMessaging::DeliverMessage(
        {.From = "server", .MessageId = "2", .Data = {}, .Notification = PushNotification{"T", "B"}});
    Engine::AdvanceFrames(1);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2"}));

    // With no handler left, the next token has to wait, so the reset finds something to drop.
    PushMessaging::TokenReceived.Clear();
    PushMessaging::DeliverToken("stale");
    Engine::Reset();
    std::vector<std::string> tokens;
    PushMessaging::TokenReceived +=
        [&](PushMessaging::Sender, const TokenReceivedEventArgs& e) { tokens.push_back(e.Token); };
    Engine::AdvanceFrames(1);
    EXPECT_TRUE(tokens.empty());
}

}  // namespace
}  // namespace engine
