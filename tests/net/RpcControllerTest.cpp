/*
 * Exercises the list of remote calls that RpcController keeps on top of a ServerManager whose hub
 * client is a scripted fake. A call made through WebRPC goes out at once when the link is
 * connected; otherwise it waits in RpcRequestsList until the hub moves to Connected, and a second
 * call of a waiting method is refused. Replies travel the other way: the fake pushes an enciphered
 * envelope, and one that names no method brings up an alert. Tests set the hub state before
 * calling, since it decides which path is taken.
 */
#include "net/RpcController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "net/ServerManager.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "shell/ApplicationActionDialogManager.h"
#include "shell/ApplicationLoaderController.h"
#include "shell/ApplicationManager.h"
#include "tests/net/NetTestSupport.h"

using engine::ConnectionStates;
using nettest::FakeHubClient;

namespace {

class RpcControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
        app = ApplicationManagerBuilder::Build();
        engine::Log::SetEnabled(true);
        manager = nettest::BuildLink<ServerManager>();
        // The fake is made while the link is being built, so the pointer can only be read after
        // BuildLink. The factory itself was installed earlier, when the fakes member was
        // constructed.
        hub = fakes.latest;
        rpc = engine::GameObject::Create("Rpc")->AddComponent<RpcController>();
        engine::Engine::AdvanceFrames(1);  // Start: the RPC handler goes into the manager
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::DeviceProfile::Reset();
    }

    // The text has to be valid JSON, since the parse result is dereferenced without a check.
    static wire::JsonValue Data(const char* json) { return *wire::JsonValue::Parse(json); }

    // The envelopes sent so far, as their JSON.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < hub->sent.size(); ++i) {
            // This is an EXPECT because the fatal ASSERT macros cannot be used in a function that
            // returns a value.
            EXPECT_EQ(hub->sent[i].method, "OnRequestEvent");
            out.push_back(hub->SentPlain(i));
        }
        return out;
    }

    // Envelopes are compared as text, so field order and explicit nulls matter. The data is
    // inserted as raw JSON, and both ids are null because no room has been joined.
    static std::string Envelope(const char* method, const char* data, int actionCode) {
        return std::string(R"({"Type":"RPC","RoomId":null,"LobbyId":null,"Method":")") + method +
               R"(","Message":null,"Data":)" + data + R"(,"Status":false,"ActionCode":)" +
               std::to_string(actionCode) + "}";
    }

    nettest::FakeHubClients fakes;
    ApplicationManager* app = nullptr;
    ServerManager* manager = nullptr;
    FakeHubClient* hub = nullptr;
    RpcController* rpc = nullptr;
};

TEST_F(RpcControllerTest, CallWhileConnectedSendsOneRpcEnvelopeAndEmptiesTheList) {
    // Assigning the state raises no event, so the call has to go out because WebRPC itself finds
    // the link connected.
    hub->state = ConnectionStates::Connected;
    rpc->WebRPC("ping", Data(R"({"n":"1"})"), 4);
    EXPECT_EQ(Sent(), std::vector<std::string>{Envelope("ping", R"({"n":"1"})", 4)});
    EXPECT_TRUE(rpc->RpcRequestsList.empty());
}

TEST_F(RpcControllerTest, SecondCallOfAPendingMethodIsRefusedAndLogged) {
    hub->state = ConnectionStates::Connecting;
    engine::LogCapture log;
    rpc->WebRPC("ping", Data("1"), 1);
    rpc->WebRPC("ping", Data("2"), 2);

    ASSERT_EQ(rpc->RpcRequestsList.size(), 1u);
    // Code 1 shows that the waiting call was kept and not overwritten by the later one with code
    // 2.
    EXPECT_EQ(rpc->RpcRequestsList[0].ActionCode, 1);
    EXPECT_TRUE(log.Contains("ManageRPCRequest :::::Request already exists...ping"));
    EXPECT_TRUE(hub->sent.empty());
}

TEST_F(RpcControllerTest, CallsMadeWhileDownAreEachSentWithTheirOwnValues) {
    hub->state = ConnectionStates::Connecting;
    rpc->WebRPC("first", Data(R"({"a":"1"})"), 1);
    rpc->WebRPC("second", Data(R"({"b":"2"})"), 2);
    // The method "first" is still waiting, so this call is dropped and its data must not turn up
    // in what is sent below.
    rpc->WebRPC("first", Data(R"({"a":"refused"})"), 3);
    EXPECT_TRUE(hub->sent.empty());

    // Unlike setting the state, MoveTo raises the events that make the waiting calls go out, in
    // the order they were made.
    hub->MoveTo(ConnectionStates::Connected);
    EXPECT_EQ(Sent(), (std::vector<std::string>{Envelope("first", R"({"a":"1"})", 1),
                                                Envelope("second", R"({"b":"2"})", 2)}));
    EXPECT_TRUE(rpc->RpcRequestsList.empty());
}

TEST_F(RpcControllerTest, CallsGoToTheActiveRoom) {
    hub->state = ConnectionStates::Connected;
    // The room must be known before the call, because its ids are written into the envelope.
    hub->PushRecord("OnRoomJoined", RoomInfo{"joined", "Brivane", "R1"});
    rpc->WebRPC("ping", {}, 0);
    ASSERT_EQ(hub->sent.size(), 1u);
    EXPECT_NE(hub->SentPlain().find(R"("RoomId":"R1","LobbyId":"Brivane")"), std::string::npos);
}

TEST_F(RpcControllerTest, RemovingTakesOutTheFirstEntryOfThatMethodOnly) {
    RpcRequestModel a{"a", 1, {}}, b{"b", 2, {}};
    rpc->ManageRPCRequest(a, true);
    rpc->ManageRPCRequest(b, true);
    // Removal matches on the method alone: this request has code 0 and no data, yet it takes out
    // the entry with code 1.
    auto& list = rpc->ManageRPCRequest(RpcRequestModel{"a", 0, {}}, false);
    // The returned reference is the list itself, so the size checks below see later changes
    // without asking again.
    EXPECT_EQ(&list, &rpc->RpcRequestsList);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], b);
    rpc->ManageRPCRequest(RpcRequestModel{"missing", 0, {}}, false);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(RpcControllerTest, ReplyWithoutMethodShowsTheAlertDialog) {
    struct Case {
        std::optional<std::string> method;
        bool alert;
    };
    ApplicationActionDialogManager* dialog = app->ApplicationActionDialog;
    // Null, empty and blank-only names all count as missing; only "Ping" passes.
    for (const Case& c : {Case{std::nullopt, true}, Case{"", true}, Case{" \t", true}, Case{"Ping", false}}) {
        SCOPED_TRACE(c.method.value_or("null"));
        // Each round starts with the dialog hidden and the loader shown, so neither check can pass
        // on what the previous case left behind.
        dialog->gameObject()->SetActive(false);
        app->ShowLoader("Loading");
        BaseDataModel reply;
        reply.Type = RequestType::RPC;
        reply.Method = c.method;
        hub->PushRecord("EventResponse", reply);

        EXPECT_EQ(dialog->gameObject()->activeSelf(), c.alert);
        // The alert also takes the loader down; a reply with a method leaves it running.
        EXPECT_EQ(app->ApplicationLoader->gameObject()->activeSelf(), !c.alert);
        if (!c.alert) continue;
        EXPECT_EQ(dialog->TxtTitle->text, "Alert");
        EXPECT_EQ(dialog->TxtContent->text, "Something went wrong please check RPC response data");
        EXPECT_EQ(dialog->BtnLeft->GetComponentInChildren<engine::Text>(true)->text, "Ok");
        EXPECT_FALSE(dialog->BtnRight->gameObject()->activeSelf());
        EXPECT_FALSE(dialog->BtnClose->gameObject()->activeSelf());
        EXPECT_FALSE(dialog->BtnOff->gameObject()->activeSelf());
    }
}

}  // namespace
