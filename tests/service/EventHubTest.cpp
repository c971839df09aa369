/*
 * Drives the running service through its SignalR hub with test clients and checks what each client
 * is pushed. A record goes out as JSON enciphered with the game key; the result of the invocation
 * shows only whether it failed, and the answer arrives as a separate push, which Next deciphers.
 * ConnectUser has to come first, since room requests and broadcasts depend on the user and lobby
 * it gives a connection. A client's pushes are read one at a time, so a test must take each one
 * before it can check the next.
 */
#include "service/EventHub.h"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <sstream>

#include "net/wire/Actor.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/RoomInfo.h"
#include "records/MarketModel.h"
#include "service/AdminCommands.h"
#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/support/HubTestClient.h"

namespace service {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::Params;
using testing::TestTransport;

std::string Encipher(const auto& record) {
    return *Encrypt::ToEncrypt(wire::Serialize(record), testing::kGameKey);
}

class EventHubTest : public testing::ServiceFixture {
protected:
    void SetUp() override { Start(); }

    std::unique_ptr<HubTestClient> Client() {
        auto client = std::make_unique<HubTestClient>(io, service->port(), TestTransport::WebSockets, "event",
                                                      "//signalr");
        EXPECT_TRUE(client->Open());
        return client;
    }

    // Hides the fixture's HTTP Call, so tests that need that one write ServiceFixture::Call. The
    // result belongs to the invocation alone; "E" is the field in which SignalR reports an error.
    void Call(HubTestClient& client, std::string_view method, const auto& record) {
        auto result = client.Invoke(method, {json::string(Encipher(record))});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->contains("E")) << json::serialize(*result);
    }

    // The next push, its method and its argument deciphered as T.
    template <class T>
    std::optional<std::pair<std::string, T>> Next(HubTestClient& client,
                                                  std::chrono::milliseconds limit = testing::kWait) {
        // No push within the limit gives nullopt, which the caller has to check. The fields H, M
        // and A are SignalR's hub name, method and argument list; the first argument is the cipher
        // text.
        auto call = client.NextCall(limit);
        if (!call) return std::nullopt;
        EXPECT_EQ((*call)["H"], "Event");
        auto plain =
            Encrypt::ToDecrypt(std::string_view((*call)["A"].as_array()[0].as_string()), testing::kGameKey);
        EXPECT_TRUE(plain);
        auto record = wire::Deserialize<T>(*plain);
        EXPECT_TRUE(record) << *plain;
        return std::pair{std::string((*call)["M"].as_string()), *record};
    }

    // A client whose user is connected.
    std::unique_ptr<HubTestClient> UserClient(const std::string& device, std::string* userId = nullptr) {
        // Registers the device over HTTP, then connects its user. The OnConnectUser push is read
        // here, so the first push a test sees is the answer to its own call.
        auto client = Client();
        Actor actor;
        actor.UserId = RegisterGuest(device);
        if (userId) *userId = *actor.UserId;
        actor.DeviceId = device;
        Call(*client, "ConnectUser", actor);
        auto reply = Next<LobbyInfo>(*client);
        EXPECT_TRUE(reply && reply->first == "OnConnectUser");
        return client;
    }

    RoomInfo Room(HubTestClient& client, const Params& request, std::string_view method,
                  std::string_view expected) {
        // Sends one room request and expects the named push in reply. If none comes, the failure
        // is recorded and the test goes on with an empty RoomInfo.
        Call(client, method, request);
        auto reply = Next<RoomInfo>(client);
        EXPECT_TRUE(reply);
        if (!reply) return {};
        EXPECT_EQ(reply->first, expected) << reply->second.Msg.value_or("");
        return reply->second;
    }
};

TEST_F(EventHubTest, AKnownUserIsConnectedIntoTheBrandsLobby) {
    auto client = Client();
    Actor actor;
    actor.UserId = RegisterGuest("device-a");
    actor.IpAddress = "203.0.113.5";
    actor.DeviceId = "device-a";
    Call(*client, "ConnectUser", actor);
    auto reply = Next<LobbyInfo>(*client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first, "OnConnectUser");
    EXPECT_EQ(reply->second.LobbyId, "Brivane");
}

TEST_F(EventHubTest, AnUnknownUserIsRefused) {
    auto client = Client();
    // An id nobody has, one that is no number and a missing one are refused alike. They share one
    // connection, so a refusal must not close it.
    for (std::optional<std::string> id :
         {std::optional<std::string>("1"), std::optional<std::string>("abc"), std::optional<std::string>()}) {
        Actor actor;
        actor.UserId = id;
        // The lower-case spelling shows that the hub does not need the exact case of ConnectUser.
        Call(*client, "connectuser", actor);
        auto reply = Next<LobbyInfo>(*client);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->first, "OnConnectUserFailed");
        EXPECT_EQ(reply->second.Msg, "Unknown user.");
    }
}

TEST_F(EventHubTest, ACallThatDoesNotDecipherIsDroppedAndTheConnectionStays) {
    auto client = Client();
    auto wrongKey = *Encrypt::ToEncrypt(R"({"UserId":"1001"})", "0000000000000000");
    // A string that does not decipher and an argument that is not a string end the same way: the
    // invocation completes without an error and nothing is pushed.
    for (json::value argument :
         {json::value(json::string(wrongKey)), json::value(json::string("garbage")), json::value(42)}) {
        auto result = client->Invoke("ConnectUser", {argument});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->contains("E"));
    }
    // Absence can only be shown by waiting, so 100 ms without a push counts as none.
    EXPECT_FALSE(client->NextCall(std::chrono::milliseconds(100)));
    Actor actor;
    actor.UserId = RegisterGuest("device-a");
    Call(*client, "ConnectUser", actor);
    auto reply = Next<LobbyInfo>(*client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first, "OnConnectUser");

    auto lines = LogLines();
    // Each dropped call leaves one line in the log: three arguments above, three lines here.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("ConnectUser dropped") != line.npos; }),
        3);
    for (const auto& line : lines) EXPECT_EQ(line.find(testing::kGameKey), std::string::npos) << line;
}

TEST_F(EventHubTest, AnEventIsAnsweredWithAnEnvelopeOfTheSameType) {
    auto client = UserClient("device-a");
    // The three types go over the same connection in turn, and each reply must repeat the type,
    // method, data and action code of its request.
    for (RequestType type : {RequestType::RPC, RequestType::EVENT, RequestType::API}) {
        BaseDataModel request;
        request.Type = type;
        request.Method = "ping";
        request.Data = wire::ToJsonValue(Params{{"a", "1"}});
        request.ActionCode = 3;
        Call(*client, "OnRequestEvent", request);
        auto reply = Next<BaseDataModel>(*client);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->first, "EventResponse");
        EXPECT_EQ(reply->second.Type, type);
        EXPECT_EQ(reply->second.Method, "ping");
        EXPECT_EQ(reply->second.Data.Json(), R"({"a":"1"})");
        EXPECT_EQ(reply->second.ActionCode, 3);
        EXPECT_TRUE(reply->second.Status);
    }
}

TEST_F(EventHubTest, ABroadcastReachesTheUsersInTheSendersLobbyOnly) {
    auto alice = UserClient("device-a");
    auto bob = UserClient("device-b");
    auto stranger = Client();  // connected to the hub, but no user
    BroadcastDataModel broadcast;
    // The lobby named by the sender does not count: alice is in the lobby Brivane, so the push
    // carries that name and not "elsewhere".
    broadcast.LobbyId = "elsewhere";
    broadcast.Method = "hello";
    broadcast.Data = wire::ToJsonValue(std::string("world"));
    Call(*alice, "PublicBroadcast", broadcast);
    // The sender gets her own broadcast too, and it has to be read here, or the last check, that
    // alice hears nothing, would find it.
    for (auto* client : {alice.get(), bob.get()}) {
        auto received = Next<BroadcastDataModel>(*client);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->first, "OnPublicBroadcast");
        EXPECT_EQ(received->second.Method, "hello");
        EXPECT_EQ(received->second.LobbyId, "Brivane");
        EXPECT_EQ(received->second.Data.Json(), "\"world\"");
    }
    EXPECT_FALSE(stranger->NextCall(std::chrono::milliseconds(100)));
    // A stranger's broadcast goes nowhere.
    Call(*stranger, "PublicBroadcast", broadcast);
    EXPECT_FALSE(alice->NextCall(std::chrono::milliseconds(100)));
}

TEST_F(EventHubTest, RoomsAreJoinedFoundSwitchedRejoinedAndLeft) {
    auto alice = UserClient("device-a");
    auto bob = UserClient("device-b");
    // MaxPlayers is 2, so alice and bob fill this room, and the refusal and the random join
    // further down depend on that. The value of roomOptions is JSON packed in a string.
    Params create{
        {"lobby", "Brivane"},
        {"roomName", "table"},
        {"Plugin", "cards"},
        {"IsPublicRoom", "True"},
        {"roomOptions",
         R"({"MaxPlayers":2,"PlayerTtl":0,"EmptyRoomTtl":0,"CustomRoomProperties":{},"PlayerProperties":{}})"},
        {"Method", "1"}};
    RoomInfo table = Room(*alice, create, "JoinRoom", "OnRoomJoined");
    ASSERT_TRUE(table.RoomId);
    EXPECT_EQ(table.LobbyId, "Brivane");

    RoomInfo joined = Room(
        *bob, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}, {"roomOptions", "null"}, {"Method", "3"}},
        "JoinRoom", "OnRoomJoined");
    EXPECT_EQ(joined.RoomId, table.RoomId);

    // A room event reaches everyone in the room.
    BaseDataModel event;
    event.Type = RequestType::EVENT;
    event.RoomId = table.RoomId;
    event.LobbyId = "Brivane";
    event.Method = "deal";
    Call(*alice, "OnRequestEvent", event);
    for (auto* client : {alice.get(), bob.get()}) {
        auto received = Next<BaseDataModel>(*client);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->second.Method, "deal");
        EXPECT_EQ(received->second.RoomId, table.RoomId);
    }

    auto carol = UserClient("device-c");
    // The table has no place left for carol, room 404 does not exist, and a request with Method 9
    // is refused as well.
    Room(*carol, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}, {"Method", "3"}}, "JoinRoom",
         "OnRoomJoinFailed");
    Room(*carol, {{"LobbyId", "Brivane"}, {"RoomId", "404"}, {"Method", "3"}}, "JoinRoom",
         "OnRoomJoinFailed");
    Room(*carol, {{"LobbyId", "Brivane"}, {"RoomId", "404"}, {"Method", "9"}}, "JoinRoom",
         "OnRoomJoinFailed");
    RoomInfo random =
        Room(*carol, {{"lobby", "Brivane"}, {"roomName", ""}, {"IsPublicRoom", "True"}, {"Method", "2"}},
             "JoinRoom", "OnRoomJoined");
    EXPECT_NE(random.RoomId, table.RoomId);  // the table is full

    // Bob names the room he is in, the table, and is moved to another one. Carol's is the only
    // other room, so the answer must carry its id.
    RoomInfo switched = Room(*bob, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}, {"Method", "5"}},
                             "JoinRoom", "OnSwitchRoom");
    EXPECT_EQ(switched.RoomId, random.RoomId);
    // Bob's move left a place free at the table, so he can return to it.
    Room(*bob, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}, {"Method", "4"}}, "ReJoinRoom",
         "OnRoomJoined");

    RoomInfo left =
        Room(*alice, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}}, "LeaveRoom", "OnLeaveRoom");
    EXPECT_EQ(left.Msg, "Left room.");
    // Leaving a second time is answered with the same push as the first, so a repeated request is
    // not an error.
    Room(*alice, {{"LobbyId", "Brivane"}, {"RoomId", *table.RoomId}}, "LeaveRoom", "OnLeaveRoom");
}

TEST_F(EventHubTest, RoomRequestsBeforeTheUserIsConnectedFail) {
    auto client = Client();
    // The client has opened its hub connection but has not sent ConnectUser, so there is no user
    // to put in a room.
    RoomInfo failed = Room(*client, {{"lobby", "Brivane"}, {"roomName", "t"}, {"Method", "1"}}, "JoinRoom",
                           "OnRoomJoinFailed");
    EXPECT_EQ(failed.Msg, "Connect the user first.");
}

TEST_F(EventHubTest, ADeclaredResultIsAnnouncedToEveryConnectedUserAsTheirMarketListShowsIt) {
    std::string follower, other;
    auto alice = UserClient("device-a", &follower);
    auto bob = UserClient("device-b", &other);
    auto anonymous = Client();
    // Only the follower subscribes, so the two users' copies of the same market must differ in
    // IsSubscribe.
    ASSERT_TRUE(ServiceFixture::Call("market-subscribe",
                                     {{"UserId", follower}, {"MarketId", "2"}, {"IsSubscribe", "True"}})
                    .Status);

    // The operator's command, from another process as far as the service can tell.
    std::ostringstream out, err;
    ASSERT_EQ(AdminCommands::Run(settings, {"declare", "Sunrise Gold", "42"}, *clock, out, err), 0)
        << err.str();

    for (const auto& [client, user] : {std::pair{alice.get(), follower}, std::pair{bob.get(), other}}) {
        // No request from the client asks for this push: the service picks up the stored result
        // while it runs, and Next waits for it up to its limit.
        auto pushed = Next<BroadcastDataModel>(*client);
        ASSERT_TRUE(pushed) << user;
        EXPECT_EQ(pushed->first, "OnPublicBroadcast");
        EXPECT_EQ(pushed->second.Method, "market-result");
        EXPECT_EQ(pushed->second.LobbyId, "Brivane");
        auto market = wire::Deserialize<MarketModel>(pushed->second.Data);
        ASSERT_TRUE(market) << pushed->second.Data.Json();
        auto listed = wire::Deserialize<std::vector<MarketModel>>(
            ServiceFixture::Call("market-list", {{"UserId", user}}).Data);
        ASSERT_TRUE(listed);
        // Market 2 stands at index 1. The whole record is compared, so the push has to match the
        // market list of that very user, subscription flag included.
        EXPECT_EQ(*market, listed->at(1));
        EXPECT_EQ(market->ResultToday, "42");
        EXPECT_TRUE(market->IsNew);
        EXPECT_EQ(market->IsSubscribe, user == follower);
    }

    // Every member heard it in the same turn, so a connection that had no user then heard
    // nothing: its next push is the answer to connecting one now.
    Actor actor;
    actor.UserId = RegisterGuest("device-c");
    Call(*anonymous, "ConnectUser", actor);
    auto reply = Next<LobbyInfo>(*anonymous);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first, "OnConnectUser");
}

}  // namespace
}  // namespace service
