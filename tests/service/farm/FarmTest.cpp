/*
 * Checks that clients cannot tell which node of a farm they talk to: results, broadcasts,
 * registrations and connection tokens from one node must work on the other. A test registers
 * guests over HTTP, connects them through a hub client, provokes something on one node or in the
 * database, and reads the pushes on both. The helpers undo the encryption on the way, with one key
 * for HTTP answers and another for hub records. Pushes are read in order of arrival, so a test
 * must consume each one before it waits for the next.
 */
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>
#include <sstream>

#include "net/wire/Actor.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "net/wire/LobbyInfo.h"
#include "records/MarketModel.h"
#include "service/AdminCommands.h"
#include "service/Service.h"
#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/fixture/ThrowAwayServer.h"
#include "tests/service/support/HubTestClient.h"

namespace service {
namespace {

namespace json = boost::json;
using testing::HubTestClient;
using testing::Params;
using testing::TestHttp;
using testing::TestTransport;

constexpr const char* kTokenKey = "farm token key, shared by all nodes";

// Hub arguments travel as the record's JSON enciphered with the game key; Next() reverses this for
// what the nodes push.
std::string Encipher(const auto& record) {
    return *Encrypt::ToEncrypt(wire::Serialize(record), testing::kGameKey);
}

// Two service nodes in this process over one PostgreSQL database and one Redis backplane, as a
// farm runs them behind its front; clients talk to either node directly. The clock is shared and
// set, as in the one-node tests.
class FarmTest : public ::testing::Test {
protected:
    // Skips before any node is started when a server is unavailable. The settings must be complete
    // before StartNode, since both nodes start from the same ones and so share database, backplane
    // and token key.
    void SetUp() override {
        auto* postgres = testing::PostgresTestServer::Shared();
        if (!postgres) GTEST_SKIP() << "no PostgreSQL here: " << testing::PostgresTestServer::Unavailable();
        auto* redis = testing::RedisTestServer::Shared();
        if (!redis) GTEST_SKIP() << "no Redis here: " << testing::RedisTestServer::Unavailable();
        // The Redis server is shared between tests, so what an earlier one left is removed; the
        // database needs no such step because a new one is made below.
        ASSERT_TRUE(redis->Flush());
        settings.ApiKey = testing::kApiKey;
        settings.GameServerKey = testing::kGameKey;
        settings.Database = postgres->NewDatabase();
        ASSERT_FALSE(settings.Database.empty());
        settings.Backplane = redis->Uri();
        settings.HubTokenKey = kTokenKey;
        settings.UtcOffsetMinutes = 0;
        settings.Workers = 2;
        settings.RegistrationsPerMinute = 0;
        a = StartNode(settings);
        b = StartNode(settings);
        ASSERT_TRUE(a && b);
    }
    // Runs after a skipped SetUp as well, and after a test that has dropped a node itself, so
    // either pointer may be null.
    void TearDown() override {
        if (a) a->Stop();
        if (b) b->Stop();
    }

    // Returns null when the node has no port, which callers catch with ASSERT_TRUE. The check of
    // Start() is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<Service> StartNode(const Settings& nodeSettings) {
        auto node = std::make_unique<Service>(nodeSettings, clock, [](std::string_view) {});
        EXPECT_TRUE(node->Start()) << node->error();
        return node->port() ? std::move(node) : nullptr;
    }

    // Posts one API call and unwraps the answer in two layers: the outer JSON holds ciphertext in
    // Data, and the deciphered text is the envelope with Status and the method's own Data. A
    // failed layer is recorded as a test failure and an empty envelope comes back, so the caller
    // carries on without a crash.
    BaseDataModel Call(Service& node, std::string_view method, const Params& params) {
        TestHttp http(io, node.port());
        auto reply = http.Post(settings.ApiPath, testing::ServiceFixture::ApiForm(method, params));
        EXPECT_EQ(reply.status, 200u);
        auto body = wire::Deserialize<ApiDataModel>(reply.body);
        EXPECT_TRUE(body && body->Data) << reply.body;
        if (!body || !body->Data) return {};
        auto plain = Encrypt::ToDecrypt(*body->Data, testing::kApiKey);
        EXPECT_TRUE(plain);
        if (!plain) return {};
        auto envelope = wire::Deserialize<BaseDataModel>(*plain);
        EXPECT_TRUE(envelope) << *plain;
        return envelope ? *envelope : BaseDataModel{};
    }

    std::string RegisterGuest(Service& node, const std::string& device) {
        auto data = wire::Deserialize<Params>(
            Call(node, "user-registration", testing::ServiceFixture::GuestRegistration(device)).Data);
        // An empty id means the registration failed; Call() has then not necessarily reported
        // anything itself, as a refusal can arrive in a well-formed envelope.
        return data && data->Get("UserId") ? *data->Get("UserId") : std::string();
    }

    void Invoke(HubTestClient& client, std::string_view method, const auto& record) {
        auto result = client.Invoke(method, {json::string(Encipher(record))});
        ASSERT_TRUE(result);
        // In SignalR's answer to an invocation "E" carries the error, so an answer can arrive and
        // still mean the call failed.
        EXPECT_FALSE(result->contains("E")) << json::serialize(*result);
    }

    // The next push, its method and its argument deciphered as T.
    template <class T>
    std::optional<std::pair<std::string, T>> Next(HubTestClient& client) {
        // Nothing arriving in time is not a failure here: the caller gets an empty optional and
        // decides what that means. In a SignalR message "M" is the method and "A" the list of
        // arguments, of which the first is read.
        auto call = client.NextCall();
        if (!call) return std::nullopt;
        auto plain =
            Encrypt::ToDecrypt(std::string_view((*call)["A"].as_array()[0].as_string()), testing::kGameKey);
        EXPECT_TRUE(plain);
        if (!plain) return std::nullopt;
        auto record = wire::Deserialize<T>(*plain);
        EXPECT_TRUE(record) << *plain;
        if (!record) return std::nullopt;
        return std::pair{std::string((*call)["M"].as_string()), *record};
    }

    // A hub client on `node` whose user is connected into the lobby.
    std::unique_ptr<HubTestClient> UserClient(Service& node, const std::string& userId,
                                              TestTransport transport = TestTransport::WebSockets) {
        auto client = std::make_unique<HubTestClient>(io, node.port(), transport, "event", "/signalr");
        EXPECT_TRUE(client->Open());
        ConnectUser(*client, userId);
        return client;
    }
    void ConnectUser(HubTestClient& client, const std::string& userId) {
        Actor actor;
        actor.UserId = userId;
        Invoke(client, "ConnectUser", actor);
        // Takes the reply off the queue, so that the next push a test reads is the one it
        // provoked. It also requires that no older push is still waiting.
        auto reply = Next<LobbyInfo>(client);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->first, "OnConnectUser");
    }

    // Goes through the settings to the database, as a command run beside the farm would; neither
    // node is told directly, so they have to notice the result themselves.
    void Declare(const std::string& market, const std::string& result) {
        std::ostringstream out, err;
        ASSERT_EQ(AdminCommands::Run(settings, {"declare", market, result}, *clock, out, err), 0)
            << err.str();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(testing::At(2025, 3, 10, 8, 0));
    Settings settings;
    boost::asio::io_context io;
    std::unique_ptr<Service> a, b;
};

TEST_F(FarmTest, AResultDeclaredOnceReachesTheClientsOfEveryNode) {
    // Registered through one node, known to the other.
    std::string alice = RegisterGuest(*b, "device-a");
    std::string bob = RegisterGuest(*a, "device-b");
    // Subscribed through one node while the client below connects to the other, so the flag in the
    // push shows that the choice is shared.
    ASSERT_TRUE(
        Call(*b, "market-subscribe", {{"UserId", alice}, {"MarketId", "2"}, {"IsSubscribe", "True"}}).Status);
    auto onA = UserClient(*a, alice);
    // The second client uses long polling, so one declaration is checked over both transports.
    auto onB = UserClient(*b, bob, TestTransport::LongPolling);

    Declare("Sunrise Gold", "42");
    for (auto [client, user] : {std::pair{onA.get(), alice}, std::pair{onB.get(), bob}}) {
        auto pushed = Next<BroadcastDataModel>(*client);
        ASSERT_TRUE(pushed) << user;
        EXPECT_EQ(pushed->second.Method, "market-result");
        auto market = wire::Deserialize<MarketModel>(pushed->second.Data);
        ASSERT_TRUE(market);
        EXPECT_EQ(market->MarketName, "Sunrise Gold");
        EXPECT_EQ(market->ResultToday, "42");
        // The push is made for its receiver: the same market is marked as subscribed for the first
        // user and not for the second.
        EXPECT_EQ(market->IsSubscribe, user == alice);
    }
    // Once each, whichever node noticed the declaration.
    EXPECT_FALSE(onA->NextCall(std::chrono::milliseconds(300)));
}

TEST_F(FarmTest, ALobbyBroadcastFromOneNodeReachesTheLobbyOnTheOther) {
    auto onA = UserClient(*a, RegisterGuest(*a, "device-a"));
    auto onB = UserClient(*b, RegisterGuest(*b, "device-b"));
    BroadcastDataModel broadcast;
    broadcast.Method = "chat";
    broadcast.Data = wire::ToJsonValue(std::string("hello"));
    // Sent on one node; the loop expects it at the sender as well as at the client on the other
    // node.
    Invoke(*onB, "PublicBroadcast", broadcast);
    for (auto* client : {onA.get(), onB.get()}) {
        auto heard = Next<BroadcastDataModel>(*client);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->first, "OnPublicBroadcast");
        EXPECT_EQ(heard->second.Method, "chat");
        // The test leaves LobbyId unset, yet the receivers find the lobby's name in it.
        EXPECT_EQ(heard->second.LobbyId, "Brivane");
    }
}

TEST_F(FarmTest, AClientWhoseNodeStopsResumesThroughTheOtherWithoutLosingWhatWasSentMeanwhile) {
    std::string alice = RegisterGuest(*a, "device-a");
    auto moving = UserClient(*a, alice);
    auto staying = UserClient(*b, RegisterGuest(*b, "device-b"));

    a->Stop();
    // Dropped at once, so that TearDown does not stop it a second time.
    a.reset();
    EXPECT_TRUE(moving->WaitTransportClosed());
    // While it has no node: a lobby broadcast, and a result.
    BroadcastDataModel broadcast;
    broadcast.Method = "chat";
    broadcast.Data = wire::ToJsonValue(std::string("while you moved"));
    Invoke(*staying, "PublicBroadcast", broadcast);
    Declare("Sunrise Gold", "42");

    // The same connection token and cursor, through the other node.
    moving->MoveTo(b->port());
    ASSERT_TRUE(moving->Reconnect());
    // The chat sent in between must be the first thing heard. It has to be read before ConnectUser
    // below, which takes the next push to be its own reply.
    auto missed = Next<BroadcastDataModel>(*moving);
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->second.Method, "chat");
    // Json() gives the raw JSON text, so the quotes belong to the expected value.
    EXPECT_EQ(missed->second.Data.Json(), "\"while you moved\"");

    // And then the resync an app makes after a reconnect: its user again, and the list.
    ConnectUser(*moving, alice);
    auto listed =
        wire::Deserialize<std::vector<MarketModel>>(Call(*b, "market-list", {{"UserId", alice}}).Data);
    ASSERT_TRUE(listed);
    // Index 1 is the second market of the list, Sunrise Gold, declared while this client had no
    // node.
    EXPECT_EQ(listed->at(1).ResultToday, "42");
    // From now on it hears the lobby on its new node.
    Invoke(*staying, "PublicBroadcast", broadcast);
    auto heard = Next<BroadcastDataModel>(*moving);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->first, "OnPublicBroadcast");
}

TEST_F(FarmTest, ANodeWithAnotherTokenKeyRefusesTheFarmsTokens) {
    Settings stranger = settings;
    stranger.HubTokenKey = "another key altogether, not the farm's";
    // Shares the database and the backplane with the farm; the token key is the one setting that
    // differs, so the refusal below can be put down to it.
    auto other = StartNode(stranger);
    ASSERT_TRUE(other);
    auto client =
        std::make_unique<HubTestClient>(io, a->port(), TestTransport::LongPolling, "event", "/signalr");
    ASSERT_TRUE(client->Open());
    client->MoveTo(b->port());
    EXPECT_TRUE(client->Start());  // the farm's token is good on its other node
    client->MoveTo(other->port());
    EXPECT_FALSE(client->Start());
    // Not one of the fixture's nodes, so TearDown would not stop it.
    other->Stop();
}

TEST_F(FarmTest, TheNodesCarryOnWhenRedisComesBack) {
    auto onA = UserClient(*a, RegisterGuest(*a, "device-a"));
    auto onB = UserClient(*b, RegisterGuest(*b, "device-b"));
    // Returns once the server is back, but the nodes' own connections to it were cut and have to
    // be made again.
    ASSERT_TRUE(testing::RedisTestServer::Shared()->Restart());
    // Sent while the nodes may not have noticed yet: it waits for the backplane, then goes.
    BroadcastDataModel broadcast;
    broadcast.Method = "chat";
    broadcast.Data = wire::ToJsonValue(std::string("after the restart"));
    Invoke(*onB, "PublicBroadcast", broadcast);
    for (auto* client : {onA.get(), onB.get()}) {
        // A longer wait than elsewhere, because the message may be held until a node has
        // reconnected.
        auto call = client->NextCall(std::chrono::seconds(15));
        ASSERT_TRUE(call);
        EXPECT_EQ((*call)["M"], "OnPublicBroadcast");
    }
}

}  // namespace
}  // namespace service
