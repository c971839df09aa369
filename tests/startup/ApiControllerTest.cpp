/*
 * Tests ApiController in three settings. The first puts a scripted HTTP server behind it,
 * deciphers what arrives and checks parameters, loaders, log masking and transport failures. The
 * second hands replies straight to ApiResponse and checks events, dialogs and stored preferences.
 * The third runs it against a service started by the test world and follows registration through
 * to the hub connection. Replies from a server are awaited by pumping the engine until a condition
 * holds, and the events are static, so their listeners must not outlive what they capture.
 */
#include "startup/ApiController.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/DeviceProfile.h"
#include "engine/device/SystemInfo.h"
#include "engine/image/Texture2D.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "prefs/PreferenceManager.h"
#include "tests/startup/StartupWorld.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using startuptest::StartupWorld;
using Params = std::vector<std::pair<std::string, std::string>>;

// The id and guid given here come back in the expected request parameters, which shows that
// requests read the cached profile.
constexpr const char* kProfile = R"({"UserId":"7","Guid":"guid-7","RegType":"GUEST","MobileNo":"device-7"})";

// The defaults describe a success without data; failure cases pass a false status and the message
// the user should see.
BaseDataModel Reply(std::string method, wire::JsonValue data = {}, bool status = true,
                    std::string message = "OK") {
    BaseDataModel reply;
    reply.Type = RequestType::API;
    reply.Method = std::move(method);
    reply.Data = std::move(data);
    reply.Status = status;
    reply.Message = std::move(message);
    return reply;
}

// Only the second market is subscribed, so a comparison of whole lists also covers the flag.
std::vector<MarketModel> TwoMarkets() {
    MarketModel a, b;
    a.MarketId = "1";
    a.MarketName = "Kalyan";
    b.MarketId = "2";
    b.MarketName = "Milan Day";
    b.IsSubscribe = true;
    return {a, b};
}

// The login, password, mobile, name and social fields share one id. Tests that must tell these
// fields apart overwrite them afterwards.
LoginRegModel GuestModel(const std::string& deviceId) {
    LoginRegModel model;
    model.LoginId = model.Password = model.MobileNo = model.UName = model.SocialId = deviceId;
    model.RegType = RegType::GUEST;
    model.Otp = "7395";
    return model;
}

// A successful reply to `method` with data of the kind its dispatch row reads.
BaseDataModel ReplyInKind(const std::string& method) {
    // These three methods answer with the same kind of payload, a list of markets.
    if (method == "market-list" || method == "market-name-list" || method == "market-subscribe")
        return Reply(method, wire::ToJsonValue(TwoMarkets()));
    if (method == "market-month-result") return Reply(method, wire::ToJsonValue(GamesModel{}));
    if (method == "authorize-app") return Reply(method, wire::ToJsonValue(MaintenanceUpdateModel{}));
    if (method == "user-registration" || method == "user-login")
        return Reply(method, *wire::JsonValue::Parse(kProfile));
    // Methods without a payload of their own, such as update-device-info, get a plain success.
    return Reply(method);
}

// The API endpoint is a scripted server that keeps every deciphered request envelope and answers
// each with a reply no dispatch row handles (or, with answerInKind, with a reply to its method).
class ApiControllerRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler runs on the server's thread, so whatever it shares with the test needs the
        // mutex or must stay unchanged while requests run.
        endpoint.Route("/api", [this](const testsupport::RecordedRequest& request) {
            // A request that cannot be deciphered is recorded as an empty envelope, so the test
            // fails on its comparison of method names and not inside the server's handler.
            auto plain = Encrypt::ToDecrypt(request.FormField("Data").value_or(""), startuptest::kApiKey);
            const BaseDataModel envelope =
                plain ? wire::Deserialize<BaseDataModel>(*plain).Value() : BaseDataModel{};
            {
                // The lock covers just the append; the reply is built and enciphered after it is
                // released.
                std::lock_guard lock(mutex);
                envelopes.push_back(envelope);
            }
            const BaseDataModel reply =
                answerInKind ? ReplyInKind(envelope.Method.value_or("")) : Reply("echo");
            ApiDataModel body;
            // The reply takes the request's path in reverse: serialized, enciphered with the same
            // key, then wrapped in the Data field of an outer model that is serialized again.
            body.Data = Encrypt::ToEncrypt(wire::Serialize(reply), startuptest::kApiKey).Value();
            return testsupport::HttpReply{.body = wire::Serialize(body)};
        });
        // An IPv4 address is needed for update-device-info to be sent at all; it is also the Ip
        // value expected there.
        engine::DeviceProfile::Current().hostAddresses = std::vector<std::string>{"192.168.1.5"};
        world.BuildLongLived(endpoint.Url("/api"));
        PreferenceManager::SetUserProfile(kProfile);
    }

    // Returns a copy made under the lock, so callers can index it while the server thread goes on
    // appending.
    std::vector<BaseDataModel> Envelopes() {
        std::lock_guard lock(mutex);
        return envelopes;
    }
    // Waits for at least this many, so a surplus request does not fail here. Tests that forbid
    // extra requests compare the exact size afterwards.
    bool WaitForEnvelopes(size_t count) {
        return StartupWorld::Pump([&] { return Envelopes().size() >= count; });
    }
    // The ordered map keeps the order on the wire, so comparing two lists checks order as well as
    // content. Data that is not such a map gives an empty list.
    static Params ParamsOf(const BaseDataModel& envelope) {
        auto map = wire::Deserialize<wire::OrderedMap<std::string>>(envelope.Data);
        return map ? Params(map->begin(), map->end()) : Params{};
    }

    // Set before SetUp, so the server thread only ever reads it.
    bool answerInKind = false;
    StartupWorld world;
    testsupport::LoopbackHttpServer endpoint;
    std::mutex mutex;
    std::vector<BaseDataModel> envelopes;
};

TEST_F(ApiControllerRequestTest, EachRequestSendsItsParametersInOrderUnderItsMethodName) {
    LoginRegModel registration = GuestModel("device-7");  // MobileNo and UName are set, yet go empty
    registration.Otp = "1234";
    struct Case {
        std::function<void(ApiController&)> send;
        std::string method;
        Params params;
    };
    // Booleans travel as the words "True" and "False", and an unset Installer is still sent, as an
    // empty string. The month report and authorize-app carry no UserId. The last two entries
    // capture the registration by reference, so it has to stay alive while the cases run.
    const std::vector<Case> cases = {
        {[](ApiController& api) { api.GetMarketList(); }, "market-list", {{"UserId", "7"}}},
        {[](ApiController& api) { api.GetMarketNameList(); }, "market-name-list", {{"UserId", "7"}}},
        {[](ApiController& api) { api.SubscribeMarket("3", true); },
         "market-subscribe",
         {{"UserId", "7"}, {"MarketId", "3"}, {"IsSubscribe", "True"}}},
        {[](ApiController& api) { api.SubscribeMarket("3", false); },
         "market-subscribe",
         {{"UserId", "7"}, {"MarketId", "3"}, {"IsSubscribe", "False"}}},
        {[](ApiController& api) { api.MarketMonthResult("1", "6", "2025", "3", nullptr); },
         "market-month-result",
         {{"StartMonth", "1"}, {"EndMonth", "6"}, {"Year", "2025"}, {"MarketId", "3"}}},
        {[](ApiController& api) { api.AuthorizeApp(nullptr); },
         "authorize-app",
         {{"Width", "1080"}, {"Height", "2340"}}},
        {[](ApiController& api) { api.UpdateDeviceInfo("token-1"); },
         "update-device-info",
         {{"UserId", "7"},
          {"Guid", "guid-7"},
          {"Installer", ""},
          {"AppVersion", "1.0"},
          {"DeviceModel", "Simulated Android Phone"},
          {"DeviceId", engine::SystemInfo::deviceUniqueIdentifier()},
          {"DeviceName", "Android Phone"},
          {"DeviceToken", "token-1"},
          {"Os", "Android OS 11 / API-30"},
          {"Width", "1080"},
          {"Height", "2340"},
          {"Ip", "192.168.1.5"}}},
        {[&](ApiController& api) { api.UserRegistration(registration); },
         "user-registration",
         {{"MobileNo", ""},
          {"LoginId", "device-7"},
          {"UName", ""},
          {"Otp", "1234"},
          {"Password", "device-7"},
          {"RegType", "GUEST"},
          {"SocialId", "device-7"}}},
        {[&](ApiController& api) { api.UserLogin(registration, nullptr); },
         "user-login",
         {{"LoginId", "device-7"}, {"Password", "device-7"}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].send(*world.api);
        // Envelopes pile up over the loop: case i waits for i + 1 of them and then reads index i,
        // so the third case waits for three and reads index 2.
        ASSERT_TRUE(WaitForEnvelopes(i + 1)) << cases[i].method;
        const BaseDataModel envelope = Envelopes()[i];
        EXPECT_EQ(envelope.Method, cases[i].method);
        EXPECT_EQ(envelope.ActionCode, 0);
        EXPECT_EQ(ParamsOf(envelope), cases[i].params) << cases[i].method;
    }
}

class ApiControllerLoaderTest : public ApiControllerRequestTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is in place when the
    // base class registers its route.
    ApiControllerLoaderTest() { answerInKind = true; }
};

TEST_F(ApiControllerLoaderTest, EachOperationShowsItsLoaderUntilItsReplyHidesIt) {
    // The two loaders are separate displays, and each case expects at most one of them. The device
    // report runs without either.
    enum class Shown { DataLoader, Loading, Nothing };
    struct Case {
        std::string method;
        std::function<void(ApiController&)> send;
        Shown shown;
    };
    const std::vector<Case> cases = {
        {"market-list", [](ApiController& api) { api.GetMarketList(); }, Shown::DataLoader},
        {"market-name-list", [](ApiController& api) { api.GetMarketNameList(); }, Shown::DataLoader},
        {"market-subscribe", [](ApiController& api) { api.SubscribeMarket("3", true); }, Shown::Loading},
        {"market-month-result",
         [](ApiController& api) { api.MarketMonthResult("1", "6", "2025", "3", nullptr); },
         Shown::DataLoader},
        {"authorize-app", [](ApiController& api) { api.AuthorizeApp(nullptr); }, Shown::Loading},
        {"update-device-info", [](ApiController& api) { api.UpdateDeviceInfo("token-1"); }, Shown::Nothing},
        {"user-registration", [](ApiController& api) { api.UserRegistration(GuestModel("device-7")); },
         Shown::Loading},
        {"user-login", [](ApiController& api) { api.UserLogin(GuestModel("device-7"), nullptr); },
         Shown::Loading},
    };
    // Heard after the controller, which listens first.
    size_t replies = 0;
    const engine::Subscription heard(SignalRConnection::EventResponse,
                                     [&](const BaseDataModel&) { ++replies; });
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.method);
        c.send(*world.api);
        // Checked before the engine is pumped, so the loader has to go up inside the call itself
        // and not with the reply.
        EXPECT_EQ(world.DataLoaderShown(), c.shown == Shown::DataLoader);
        EXPECT_EQ(world.LoaderShown(), c.shown == Shown::Loading);
        if (c.shown == Shown::Loading) {
            EXPECT_EQ(world.manager->ApplicationLoader->TxtLoader->text, "Loading");
        }

        // The counter is raised after the controller has dealt with the same reply, so once it
        // reaches i + 1 the loaders must already be hidden.
        ASSERT_TRUE(StartupWorld::Pump([&] { return replies == i + 1; }));
        EXPECT_EQ(Envelopes().back().Method, c.method);
        EXPECT_FALSE(world.DataLoaderShown());
        EXPECT_FALSE(world.LoaderShown());
        // An open dialog here would mean that the reply was taken as a failure or could not be
        // read.
        EXPECT_FALSE(world.ActionDialog().gameObject()->activeSelf());
    }
}

TEST_F(ApiControllerRequestTest, ARequestTheServiceNeverEndsOrOverfillsEndsInTheAlertWithTheLoaderHidden) {
    // Says how a case reaches its end: one long silence, single bytes spread over time, or no help
    // from the clock because the size alone ends it.
    enum class Drive { Stall, Drip, Nothing };
    struct Case {
        const char* name;
        testsupport::HttpReply reply;
        Drive drive;
        const char* message;
    };
    // A pause after 0 bytes holds back the whole body until Drip releases it. The oversized body
    // is 9 << 20, or 9437184, spaces.
    const std::vector<Case> cases = {
        {"accepts and never answers", {.neverAnswer = true}, Drive::Stall, "The service did not answer."},
        {"drips a byte every 2 s",
         {.body = std::string(100, ' '), .pauseAfterBytes = 0},
         Drive::Drip,
         "The service did not answer."},
        {"answers over the cap",
         {.body = std::string(9 << 20, ' ')},
         Drive::Nothing,
         "The service's reply was too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endpoint.Route("/api", c.reply);
        // The server keeps the requests of earlier cases, so the count is taken first and the wait
        // is for one more. Moving the clock before the request has arrived would test something
        // else.
        const size_t asked = endpoint.Requests().size();
        world.api->AuthorizeApp(nullptr);
        EXPECT_TRUE(world.LoaderShown());
        ASSERT_TRUE(StartupWorld::Pump([&] { return endpoint.Requests().size() > asked; }));
        // A single jump of 10.5 s without any data is enough to end this request, while the
        // dripped one survives gaps of 2 s.
        if (c.drive == Drive::Stall) engine::Engine::Advance(10.5);
        if (c.drive == Drive::Drip) {
            // Fifteen bytes, each in before the clock moves on: the 30 s deadline, never a stall.
            const size_t held = endpoint.HeldBytesSent();
            for (size_t sent = 1; sent <= 15; ++sent) {
                // Tested before each step of the clock: at the fifteenth byte 14 x 2 = 28 s have
                // passed and there must still be no alert. The step after it reaches 30 s.
                EXPECT_FALSE(world.ActionDialogShown("Alert")) << sent;
                endpoint.Drip(1);
                // The clock may move only after the server has sent the byte; otherwise the gaps
                // would grow beyond 2 s and the request could end for the wrong reason.
                ASSERT_TRUE(StartupWorld::Pump([&] { return endpoint.HeldBytesSent() == held + sent; }));
                engine::Engine::Advance(2);
            }
        }
        ASSERT_TRUE(StartupWorld::Pump([&] { return world.ActionDialogShown("Alert"); }));
        EXPECT_EQ(world.ActionDialog().TxtContent->text, c.message);
        EXPECT_FALSE(world.LoaderShown());
        EXPECT_FALSE(world.DataLoaderShown());
        // The alert must be closed before the next case, which would otherwise find it already
        // shown and pass its wait at once.
        world.PressActionDialogLeft();
        engine::Engine::Advance(1);
    }
}

TEST_F(ApiControllerRequestTest, TheRequestLogMasksEveryFieldThatCarriesTheLoginSecret) {
    LoginRegModel registration = GuestModel("secret-pass");
    // Each field gets its own value, so the search below can tell which one leaked into the log.
    registration.LoginId = "login-1";
    registration.SocialId = "social-1";
    registration.Otp = "9911";
    // The capture has to exist before the request, since the line is written while the request is
    // being made.
    engine::LogCapture log;
    world.api->UserRegistration(registration);
    ASSERT_TRUE(WaitForEnvelopes(1));

    // Fields with a value are masked, yet an empty UName stays empty and RegType stays readable,
    // so the log still shows which fields were filled.
    const std::string expected =
        R"(Request API :: user-registration || Data :: {"MobileNo":"***","LoginId":"***","UName":"","Otp":"***","Password":"***","RegType":"GUEST","SocialId":"***"})";
    EXPECT_TRUE(log.Contains(expected));
    // The search covers each captured line, not only the request line, so a secret repeated in
    // another message fails the test too.
    for (const std::string& line : log.texts()) {
        for (const char* secret : {"secret-pass", "9911", "login-1", "social-1"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // Masking must touch the log alone. The wire order puts Otp at index 3 and Password at index
    // 4, and both must arrive unchanged.
    const Params sent = ParamsOf(Envelopes()[0]);
    EXPECT_EQ(sent[3], (std::pair<std::string, std::string>{"Otp", "9911"}));
    EXPECT_EQ(sent[4], (std::pair<std::string, std::string>{"Password", "secret-pass"}));
}

TEST_F(ApiControllerRequestTest, WithoutANetworkNothingIsSentAndTheLoaderStays) {
    engine::DeviceProfile::Current().internetReachability = engine::NetworkReachability::NotReachable;
    engine::LogCapture log;
    world.api->SubscribeMarket("3", true);
    EXPECT_TRUE(log.Contains("Please check internet connection!"));
    // The loader is shown even though no request goes out, and with no reply to come nothing takes
    // it down again.
    EXPECT_TRUE(world.LoaderShown());

    engine::DeviceProfile::Current().internetReachability =
        engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    // This request is the marker: had the offline subscription been queued for later, it would
    // arrive as well and spoil the count of one.
    world.api->GetMarketList();
    ASSERT_TRUE(WaitForEnvelopes(1));
    // The extra frames give a late request time to appear before the exact count is taken.
    engine::Engine::AdvanceFrames(5);
    ASSERT_EQ(Envelopes().size(), 1u);
    EXPECT_EQ(Envelopes()[0].Method, "market-list");
}

TEST_F(ApiControllerRequestTest, NothingIsSentWhenTheDeviceHasNoIpv4AddressOrNobodyIsSignedIn) {
    // The IPv6 loopback address leaves the device without an IPv4 one, so the first device report
    // has nothing to put in its Ip field.
    engine::DeviceProfile::Current().hostAddresses = std::vector<std::string>{"::1"};
    world.api->UpdateDeviceInfo("token-1");
    // The address is restored so that the device report further down can be stopped only by the
    // absent profile.
    engine::DeviceProfile::Current().hostAddresses = std::vector<std::string>{"192.168.1.5"};

    // Without a cached profile there is no user to speak for (the record's default id is not one).
    engine::SecurePrefs::DeleteKey("user_profile");
    world.api->GetMarketList();
    world.api->GetMarketNameList();
    world.api->SubscribeMarket("3", true);
    world.api->UpdateDeviceInfo("token-1");
    // A list request without a user must stop before it shows the data loader, since no reply
    // would come to hide it.
    EXPECT_FALSE(world.DataLoaderShown());

    // Authorizing needs no user, so this request goes through and proves that the five calls
    // before it sent nothing.
    world.api->AuthorizeApp(nullptr);
    ASSERT_TRUE(WaitForEnvelopes(1));
    engine::Engine::AdvanceFrames(5);
    ASSERT_EQ(Envelopes().size(), 1u);
    EXPECT_EQ(Envelopes()[0].Method, "authorize-app");
}

// Replies handed to the controller as the server manager would route them.
class ApiControllerReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests in this class pass replies to ApiResponse themselves, so no server has to
        // listen at this address.
        world.BuildLongLived("http://127.0.0.1:1/api");
        PreferenceManager::SetUserProfile(kProfile);
    }
    // With both loaders up, a test can tell which of them a reply hides and which it leaves.
    void ShowBothLoaders() {
        world.manager->ShowLoader("Loading");
        world.manager->ShowDataLoader();
    }

    StartupWorld world;
};

TEST_F(ApiControllerReplyTest, MarketRepliesRaiseTheirEventsWhateverTheCaseOfTheMethodName) {
    struct Case {
        std::string method;
        engine::Event<const std::vector<MarketModel>&>* event;
    };
    // The names are written in upper, mixed and lower case; each must still find its event.
    const std::vector<Case> cases = {
        {"MARKET-LIST", &ApiController::EventGetMarketList},
        {"Market-Name-List", &ApiController::EventGetMarketNameList},
        {"market-subscribe", &ApiController::EventMarketSubscribed},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<MarketModel>> heard;
        // The delegate is kept in a variable so that the same one can be removed again. It
        // captures a list local to this round, and the static event would otherwise keep calling
        // it.
        const ApiController::DelegateGetMarketList listener(
            [&](const std::vector<MarketModel>& markets) { heard.push_back(markets); });
        *c.event += listener;
        ShowBothLoaders();
        world.api->ApiResponse(Reply(c.method, wire::ToJsonValue(TwoMarkets())));
        *c.event -= listener;
        ASSERT_EQ(heard.size(), 1u) << c.method;
        EXPECT_EQ(heard[0], TwoMarkets());
        EXPECT_FALSE(world.LoaderShown()) << c.method;
        EXPECT_FALSE(world.DataLoaderShown()) << c.method;
    }
}

TEST_F(ApiControllerReplyTest, ASubscriptionAcknowledgedWithoutAListRaisesNothing) {
    int heard = 0;
    ApiController::EventMarketSubscribed += [&](const std::vector<MarketModel>&) { ++heard; };
    ShowBothLoaders();
    world.api->ApiResponse(Reply("market-subscribe"));
    // A success without data must not be passed on as an empty list, which a listener could take
    // for a user without markets.
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(world.LoaderShown());
    EXPECT_FALSE(world.DataLoaderShown());
    EXPECT_FALSE(world.ActionDialog().gameObject()->activeSelf());
}

TEST_F(ApiControllerReplyTest, AFailedMarketListHidesTheLoaderButKeepsTheDataLoaderBehindTheAlert) {
    ShowBothLoaders();
    world.api->ApiResponse(Reply("market-list", {}, false, "Unknown user."));
    EXPECT_FALSE(world.LoaderShown());
    // A failure hides only one of the two loaders, in contrast to the successful replies above,
    // which hide both.
    EXPECT_TRUE(world.DataLoaderShown());
    ASSERT_TRUE(world.ActionDialogShown("Alert"));
    ApplicationActionDialogManager& dialog = world.ActionDialog();
    EXPECT_EQ(dialog.TxtContent->text, "Unknown user.");
    // The alert offers a single choice, so the other three buttons must be hidden.
    EXPECT_TRUE(dialog.BtnLeft->gameObject()->activeSelf());
    EXPECT_FALSE(dialog.BtnRight->gameObject()->activeSelf());
    EXPECT_FALSE(dialog.BtnOff->gameObject()->activeSelf());
    EXPECT_FALSE(dialog.BtnClose->gameObject()->activeSelf());

    world.PressActionDialogLeft();  // "Ok"
    engine::Engine::Advance(1);
    EXPECT_FALSE(dialog.gameObject()->activeSelf());
}

TEST_F(ApiControllerReplyTest, OnlyAFailedStartGoesToTheStartUpScreenWhileOneListens) {
    struct Case {
        std::string method;
        bool toStartUp;
    };
    for (const Case& c : std::vector<Case>{{"authorize-app", true},
                                           {"USER-REGISTRATION", true},
                                           {"user-login", false},
                                           {"market-list", false}}) {
        SCOPED_TRACE(c.method);
        std::vector<std::string> heard;
        // The handler is replaced in each round because it captures that round's own list.
        world.api->OnStartUpFailed = [&](const std::string& message) { heard.push_back(message); };
        // Closing the alert of the previous round, with a second for it to go, makes the later
        // check speak for this round alone.
        world.manager->HideActionDialog();
        engine::Engine::Advance(1);
        ShowBothLoaders();
        world.api->ApiResponse(Reply(c.method, {}, false, "Cannot connect to destination host"));
        EXPECT_FALSE(world.LoaderShown());
        EXPECT_EQ(heard, c.toStartUp ? std::vector<std::string>{"Cannot connect to destination host"}
                                     : std::vector<std::string>{});
        // A failure is shown in one place only: by the start-up handler or by the alert.
        EXPECT_EQ(world.ActionDialogShown("Alert"), !c.toStartUp);
    }
}

TEST_F(ApiControllerReplyTest, ASuccessfulReplyWithoutAMethodNameShowsTheAlertAndLeavesTheLoader) {
    ShowBothLoaders();
    // The status is a success, so it is the empty name alone that leads to the alert.
    world.api->ApiResponse(Reply(""));
    ASSERT_TRUE(world.ActionDialogShown("Alert"));
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Something went wrong please check API response data");
    EXPECT_TRUE(world.LoaderShown());
}

TEST_F(ApiControllerReplyTest, AnUnknownMethodIsIgnored) {
    ShowBothLoaders();
    // The data is a valid market list, which leaves the unknown name as the only reason to ignore
    // the reply.
    world.api->ApiResponse(Reply("market-delete", wire::ToJsonValue(TwoMarkets())));
    EXPECT_TRUE(world.LoaderShown());
    EXPECT_TRUE(world.DataLoaderShown());
    EXPECT_FALSE(world.ActionDialog().gameObject()->activeSelf());
}

TEST_F(ApiControllerReplyTest, AuthorizeAppCallsBackFirstThenStoresTheContactAndScaleAndRaisesTheRatio) {
    MaintenanceUpdateModel answer;
    answer.ScaleRatio = 0.75f;
    answer.ContactInfo = ContactModel{};
    answer.ContactInfo->BaseUrl = "http://pictures/";
    // -1 is neither the unset ratio nor the one in the answer, so a callback that never ran would
    // fail the check for 0.
    float ratioSeenByCallback = -1;
    int raised = 0;
    ApiController::OnGetScaleRatio += [&] { ++raised; };
    world.api->AuthorizeApp([&](const MaintenanceUpdateModel& reply) {
        EXPECT_EQ(reply, answer);
        ratioSeenByCallback = PreferenceManager::GetScaleRatio();
    });
    world.api->ApiResponse(Reply("authorize-app", wire::ToJsonValue(answer)));
    // The callback still sees 0, the unset ratio, and 0.75 is readable only after ApiResponse has
    // returned. Storing first would break this order.
    EXPECT_EQ(ratioSeenByCallback, 0);
    EXPECT_EQ(PreferenceManager::GetScaleRatio(), 0.75f);
    ASSERT_TRUE(PreferenceManager::GetContactUsData());
    EXPECT_EQ(PreferenceManager::GetContactUsData()->BaseUrl, "http://pictures/");
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(world.LoaderShown());
}

TEST_F(ApiControllerReplyTest, TheMonthReportGoesToTheNewestCallback) {
    GamesModel games;
    games.Game = "Kalyan";
    std::vector<std::string> heard;
    // Both requests are alike, and the second call replaces the callback of the first. The single
    // reply therefore reaches one listener, the later one.
    world.api->MarketMonthResult("1", "6", "2025", "1", [&](const GamesModel&) { heard.push_back("first"); });
    world.api->MarketMonthResult("1", "6", "2025", "1",
                                 [&](const GamesModel& g) { heard.push_back(*g.Game); });
    world.api->ApiResponse(Reply("market-month-result", wire::ToJsonValue(games)));
    EXPECT_EQ(heard, std::vector<std::string>{"Kalyan"});
    EXPECT_FALSE(world.DataLoaderShown());
}

TEST_F(ApiControllerReplyTest, ARegistrationNobodyListensToStoresTheProfileAndNothingElse) {
    UserProfileModel profile;
    profile.UserId = "12";
    profile.MobileNo = "device-12";
    profile.RegType = RegType::GUEST;
    world.api->UserRegistration(GuestModel("device-12"));
    world.api->ApiResponse(Reply("user-registration", wire::ToJsonValue(profile)));
    // The frames give a scene load or a connection attempt time to start, so that the checks for
    // their absence mean something.
    engine::Engine::AdvanceFrames(3);

    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);
    EXPECT_FALSE(PreferenceManager::GetLoginInfo());
    EXPECT_NE(StartupWorld::ActiveScene(), "Lobby");
    // The state is still the initial one, so no connection was begun.
    EXPECT_EQ(world.server->ConnectionState(), engine::ConnectionStates::Initial);
}

// The hub steps after registration, against the reference service.
class ApiControllerServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service has to be started first, because the objects are then built without an
        // address of their own.
        world.StartService();
        world.BuildLongLived();
    }

    // Registers this device as a guest through the controller; nobody listens, so the hub stays.
    UserProfileModel RegisterGuest() {
        world.api->UserRegistration(GuestModel("device-1"));
        // GoogleTest's ASSERT macros return without a value and do not compile in a function that
        // returns one, so a timeout is recorded by EXPECT and an empty profile is returned.
        EXPECT_TRUE(StartupWorld::Pump([] { return PreferenceManager::GetUserProfile().has_value(); }));
        return PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    }

    StartupWorld world;
};

TEST_F(ApiControllerServiceTest, ARegistrationWithListenersStoresTheLoginOpensTheLobbyAndConnectsTheUser) {
    std::vector<UserProfileModel> heard;
    ApiController::ELoginRegistration += [&](const UserProfileModel& profile) { heard.push_back(profile); };
    engine::LogCapture log;
    world.api->UserRegistration(GuestModel("device-1"));
    ASSERT_TRUE(StartupWorld::Pump([&] { return !heard.empty(); }));
    // The event is heard before the rest is finished; the frames leave time for the scene change
    // and the user connection.
    engine::Engine::AdvanceFrames(5);

    ASSERT_EQ(heard.size(), 1u);
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(heard[0], *profile);
    EXPECT_EQ(profile->RegType, RegType::GUEST);
    const auto login = PreferenceManager::GetLoginInfo();
    ASSERT_TRUE(login);
    // The login id must match the mobile number in the returned profile, while the password is the
    // one GuestModel put into the request.
    EXPECT_EQ(login->LoginId, profile->MobileNo);
    EXPECT_EQ(login->Password, "device-1");
    // The login record holds a password: it is kept in protected storage only.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("login_credentials"));
    EXPECT_EQ(StartupWorld::ActiveScene(), "Lobby");
    EXPECT_EQ(world.server->ConnectionState(), engine::ConnectionStates::Connected);
    EXPECT_TRUE(log.Contains("User Successfully connected!"));
}

TEST_F(ApiControllerServiceTest, AnAppleProfileIsStoredButNoUserConnectionIsAttempted) {
    int heard = 0;
    ApiController::ELoginRegistration += [&](const UserProfileModel&) { ++heard; };
    UserProfileModel profile;
    profile.UserId = "5";
    profile.MobileNo = "apple-5";
    profile.RegType = RegType::APPLE;
    engine::LogCapture log;
    world.api->ApiResponse(Reply("user-login", wire::ToJsonValue(profile)));
    // The connection itself does come up. Waiting for it, and then ten frames more, gives the user
    // step every chance to run before its absence is checked.
    ASSERT_TRUE(StartupWorld::Pump(
        [&] { return world.server->ConnectionState() == engine::ConnectionStates::Connected; }));
    engine::Engine::AdvanceFrames(10);

    EXPECT_EQ(PreferenceManager::GetUserProfile(), profile);
    EXPECT_FALSE(log.Contains(":::ConnectUser::"));
    EXPECT_EQ(heard, 0);
    EXPECT_NE(StartupWorld::ActiveScene(), "Lobby");  // a login changes no scene
}

TEST_F(ApiControllerServiceTest, AFacebookProfileIsConnectedOnlyOnceItsPictureArrived) {
    testsupport::LoopbackHttpServer pictures;
    // Encoding a small texture here gives the server a real PNG, so the picture can be decoded as
    // well as fetched.
    const auto png = engine::Texture2D(4, 4).EncodeToPNG();
    pictures.Route("/me.png", {.body = std::string(png.begin(), png.end())});
    // The profile comes from a real registration, so the service knows the user when the hub
    // connects it; only the type is changed.
    UserProfileModel profile = RegisterGuest();
    profile.RegType = RegType::FACEBOOK;
    struct Case {
        std::string picture;
        bool connects;
    };
    for (const Case& c : std::vector<Case>{{"/missing.png", false}, {"/me.png", true}}) {
        SCOPED_TRACE(c.picture);
        int heard = 0;
        // The listener of the previous round refers to a counter that no longer exists, so it has
        // to go before the next reply.
        ApiController::ELoginRegistration.Clear();
        ApiController::ELoginRegistration += [&](const UserProfileModel&) { ++heard; };
        world.api->FbProfilePic = pictures.Url(c.picture);  // as a Facebook registration request leaves it
        engine::LogCapture log;
        world.api->ApiResponse(Reply("user-login", wire::ToJsonValue(profile)));
        // Ends on either outcome, so the failing round need not run into the time limit.
        ASSERT_TRUE(StartupWorld::Pump([&] { return heard > 0 || log.Contains("WWW ERROR"); }));
        EXPECT_EQ(heard, c.connects ? 1 : 0);
        EXPECT_EQ(log.Contains(":::ConnectUser::" + *profile.UserId), c.connects);
    }
}

TEST_F(ApiControllerServiceTest, ASubscriptionAnswersWithTheWholeListToTheBoard) {
    RegisterGuest();
    std::vector<MarketModel> markets;
    world.api->GetMarketList();
    // The listener only has to be in place before the pump below brings in the reply.
    ApiController::EventGetMarketList += [&](const std::vector<MarketModel>& list) { markets = list; };
    ASSERT_TRUE(StartupWorld::Pump([&] { return !markets.empty(); }));
    // The id is taken from the service's own list, so the subscription is for a market that exists
    // there.
    const std::string marketId = *markets[0].MarketId;

    std::vector<MarketModel> subscribed;
    ApiController::EventMarketSubscribed += [&](const std::vector<MarketModel>& list) { subscribed = list; };
    world.api->SubscribeMarket(marketId, true);
    EXPECT_TRUE(world.LoaderShown());
    ASSERT_TRUE(StartupWorld::Pump([&] { return !subscribed.empty(); }));
    // The answer holds the whole list, not just the changed market; the first entry is the one
    // subscribed above.
    EXPECT_EQ(subscribed.size(), markets.size());
    EXPECT_TRUE(subscribed[0].IsSubscribe);
    EXPECT_FALSE(world.LoaderShown());
    EXPECT_FALSE(world.DataLoaderShown());
}

TEST_F(ApiControllerServiceTest, AServiceFailureReachesTheUserAsTheAlert) {
    // The cached id passes the controller's check for a signed-in user, so the request is sent and
    // the refusal comes from the service.
    PreferenceManager::SetUserProfile(R"({"UserId":"999999"})");
    world.api->GetMarketList();
    ASSERT_TRUE(StartupWorld::Pump([&] { return world.ActionDialogShown("Alert"); }));
    EXPECT_EQ(world.ActionDialog().TxtContent->text, "Unknown user.");
    EXPECT_TRUE(world.DataLoaderShown());
}

}  // namespace
