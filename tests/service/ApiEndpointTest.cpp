/*
 * Drives the running service over HTTP: a request is an enciphered envelope with a Method and
 * parameters, and the reply is an envelope whose Status, Message and Data are checked. SetUp
 * starts the service on the fixture's data, where the first guest to register gets id 1001.
 * Methods that act for a user need one who is registered, so those tests begin with a
 * registration. Where a test has to reach past the endpoint, it runs an admin command or opens the
 * store on the same database while the service keeps running.
 */
#include "service/ApiEndpoint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "records/GamesModel.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/MarketModel.h"
#include "records/UserProfileModel.h"
#include "service/AdminCommands.h"
#include "service/MarketBook.h"
#include "tests/service/fixture/ServiceFixture.h"

namespace service {
namespace {

using testing::Params;

class ApiEndpointTest : public testing::ServiceFixture {
protected:
    void SetUp() override { Start(); }

    // Unpacks a reply's Data as a market list. Data that does not fit is recorded as a failure and
    // gives an empty list. EXPECT is used because gtest's ASSERT macros need a function that
    // returns void.
    std::vector<MarketModel> Markets(const BaseDataModel& reply) {
        auto markets = wire::Deserialize<std::vector<MarketModel>>(reply.Data);
        EXPECT_TRUE(markets) << markets.Error();
        return markets ? *markets : std::vector<MarketModel>{};
    }
};

// Nothing has been released or switched on here, so the answer holds the defaults: no maintenance
// part at all, version 1.0 with an empty link, and the service's own address with a slash at the
// end.
TEST_F(ApiEndpointTest, AuthorizeAppAnswersNoMaintenanceTheReleaseTheContactAndTheScale) {
    auto reply = Call("authorize-app", {{"Width", "1080"}, {"Height", "2340"}});
    ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
    EXPECT_EQ(reply.Method, "authorize-app");
    EXPECT_EQ(reply.Type, RequestType::API);
    auto answer = wire::Deserialize<MaintenanceUpdateModel>(reply.Data);
    ASSERT_TRUE(answer) << answer.Error();
    EXPECT_FALSE(answer->MaintenanceModel);
    ASSERT_TRUE(answer->ActiveAppVersion);
    EXPECT_EQ(answer->ActiveAppVersion->AndroidAppVersion, "1.0");
    EXPECT_EQ(answer->ActiveAppVersion->AndroidAppLink, "");
    ASSERT_TRUE(answer->ContactInfo);
    EXPECT_EQ(answer->ContactInfo->BaseUrl, service->url() + "/");
    EXPECT_EQ(answer->ScaleRatio, 1.0f);
}

TEST_F(ApiEndpointTest, AuthorizeAppFollowsWhatAnAdminStoresWhileTheServiceRuns) {
    auto package = folder / "Brivane Results.apk";
    std::ofstream(package) << "package bytes";
    std::ostringstream out, err;
    // The command writes to the database of the running service, and the next authorize-app must
    // show the change without a restart.
    ASSERT_EQ(AdminCommands::Run(settings, {"maintenance", "on", "--forceful", "--msg", "Back at noon"},
                                 *clock, out, err),
              0)
        << err.str();
    ASSERT_EQ(
        AdminCommands::Run(settings, {"release", "2.5", "--package", package.string()}, *clock, out, err), 0)
        << err.str();

    auto answer = wire::Deserialize<MaintenanceUpdateModel>(Call("authorize-app", {}).Data);
    ASSERT_TRUE(answer && answer->MaintenanceModel && answer->ActiveAppVersion);
    EXPECT_TRUE(answer->MaintenanceModel->IsForefull);
    EXPECT_EQ(answer->MaintenanceModel->Msg, "Back at noon");
    EXPECT_EQ(answer->ActiveAppVersion->AndroidAppVersion, "2.5");
    std::string link = answer->ActiveAppVersion->AndroidAppLink.value_or("");
    // With position 0, rfind can match only at the start, so this checks that the link begins with
    // the service's address. That prefix is then cut off because the test's http client is given
    // the path alone.
    ASSERT_EQ(link.rfind(service->url(), 0), 0u) << link;
    auto download = http->Get(link.substr(service->url().size()));
    EXPECT_EQ(download.status, 200u);
    EXPECT_EQ(download.body, "package bytes");

    // Switching maintenance off must remove the whole MaintenanceModel from the answer, not send
    // one with its flags cleared.
    ASSERT_EQ(AdminCommands::Run(settings, {"maintenance", "off"}, *clock, out, err), 0);
    answer = wire::Deserialize<MaintenanceUpdateModel>(Call("authorize-app", {}).Data);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->MaintenanceModel);
}

TEST_F(ApiEndpointTest, GuestRegistrationCreatesTheUserOnceAndFindsItAfterwards) {
    auto reply = Call("user-registration", {{"MobileNo", ""},
                                            {"LoginId", "device-a"},
                                            {"UName", ""},
                                            {"Otp", "7395"},
                                            {"Password", "device-a"},
                                            {"RegType", "GUEST"},
                                            {"SocialId", "device-a"}});
    ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
    EXPECT_EQ(reply.Method, "user-registration");
    auto profile = wire::Deserialize<UserProfileModel>(reply.Data);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->UserId, "1001");
    EXPECT_EQ(profile->RegType, RegType::GUEST);
    EXPECT_EQ(profile->MobileNo, "device-a");
    EXPECT_EQ(profile->LoginId, "device-a");
    EXPECT_TRUE(profile->IsActive);
    EXPECT_FALSE(profile->Guid.value_or("").empty());

    // Registering the same device again must return the id it already has, 1001, while a new
    // device gets the next one, 1002.
    EXPECT_EQ(RegisterGuest("device-a"), "1001");
    EXPECT_EQ(RegisterGuest("device-b"), "1002");
}

TEST_F(ApiEndpointTest, RegistrationsThatCannotBeAcceptedSayWhy) {
    // The login device-a must exist beforehand: the last case registers that login id with the
    // password device-z, so it fails on the password instead of making a new account.
    RegisterGuest("device-a");
    struct Case {
        Params params;
        std::string message;
    };
    Params guest{{"LoginId", "device-z"}, {"Otp", "7395"}, {"Password", "device-z"}, {"RegType", "GUEST"}};
    // Both helpers change a copy, so each case differs from the valid guest request in one
    // parameter only.
    auto with = [&](std::string_view key, std::string value) {
        Params p = guest;
        p[key] = std::move(value);
        return p;
    };
    auto without = [&](std::string_view key) {
        Params p = guest;
        p.Remove(key);
        return p;
    };
    for (const auto& c : std::vector<Case>{
             {with("Otp", "0000"), "Wrong one-time password."},
             {without("Otp"), "Wrong one-time password."},
             {without("LoginId"), "Missing parameter 'LoginId'."},
             {without("RegType"), "Missing parameter 'RegType'."},
             {with("RegType", "MOBILE"), "Registration as MOBILE is not offered; register as GUEST."},
             {with("LoginId", "device-a"), "Unknown login id or wrong password."},
         }) {
        auto reply = Call("user-registration", c.params);
        EXPECT_FALSE(reply.Status) << c.message;
        EXPECT_EQ(reply.Message, c.message);
        EXPECT_EQ(reply.Method, "user-registration");
    }
}

TEST_F(ApiEndpointTest, LoginNeedsTheRightPasswordAndSaysNothingOfWhichPartWasWrong) {
    RegisterGuest("device-a");
    auto ok = Call("user-login", {{"LoginId", "device-a"}, {"Password", "device-a"}});
    ASSERT_TRUE(ok.Status);
    EXPECT_EQ(wire::Deserialize<UserProfileModel>(ok.Data)->UserId, "1001");
    // A wrong password for a known login and a login that does not exist must get the same text,
    // so the message does not tell a caller which logins are registered.
    for (const auto& params : std::vector<Params>{{{"LoginId", "device-a"}, {"Password", "wrong"}},
                                                  {{"LoginId", "nobody"}, {"Password", "nobody"}}}) {
        auto reply = Call("user-login", params);
        EXPECT_FALSE(reply.Status);
        EXPECT_EQ(reply.Message, "Unknown login id or wrong password.");
    }
    EXPECT_EQ(Call("user-login", {{"LoginId", "device-a"}}).Message, "Missing parameter 'Password'.");
}

TEST_F(ApiEndpointTest, DeviceInfoIsKeptForTheUserWhoseGuidComesWithIt) {
    auto registration =
        Call("user-registration",
             {{"LoginId", "device-a"}, {"Otp", "7395"}, {"Password", "device-a"}, {"RegType", "GUEST"}});
    // The Guid is taken from the registration reply, since update-device-info accepts a user id
    // only together with that user's own Guid.
    auto profile = *wire::Deserialize<UserProfileModel>(registration.Data);
    Params info{{"UserId", *profile.UserId},
                {"Guid", *profile.Guid},
                {"Installer", "com.android.vending"},
                {"AppVersion", "1.0"},
                {"DeviceModel", "Pixel"},
                {"DeviceId", "device-a"},
                {"DeviceName", "phone"},
                {"DeviceToken", "push-token-1"},
                {"Os", "Android 14"},
                {"Width", "1080"},
                {"Height", "2340"},
                {"Ip", "10.0.0.2"}};
    auto reply = Call("update-device-info", info);
    ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
    EXPECT_EQ(reply.Method, "update-device-info");

    // The reply only says that the request succeeded, so the device is read back from the database
    // itself, by the numeric user id and the device id.
    auto opened = Store::Open(settings.Database);
    ASSERT_TRUE(opened) << opened.Error();
    auto& store = *opened;
    auto device = store->FindDevice(1001, "device-a");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Token, "push-token-1");
    EXPECT_EQ(device->Installer, "com.android.vending");

    struct Case {
        std::string_view key;
        std::string value;
        std::string message;
    };
    // A Guid that is not the user's and a UserId that does not belong to the Guid fail with the
    // same message. An empty value counts as missing, so there the message names the parameter.
    for (const auto& c : std::vector<Case>{{"Guid", "someone-elses", "Unknown user."},
                                           {"UserId", "1", "Unknown user."},
                                           {"UserId", "", "Missing parameter 'UserId'."},
                                           {"DeviceId", "", "Missing parameter 'DeviceId'."}}) {
        Params changed = info;
        changed[c.key] = c.value;
        auto failed = Call("update-device-info", changed);
        EXPECT_FALSE(failed.Status) << c.key;
        EXPECT_EQ(failed.Message, c.message) << c.key;
    }
}

TEST_F(ApiEndpointTest, MarketListsGiveEveryMarketAsTheUserSeesIt) {
    std::string user = RegisterGuest("device-a");
    for (std::string method : {"market-list", "market-name-list"}) {
        auto reply = Call(method, {{"UserId", user}});
        ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
        EXPECT_EQ(reply.Method, method);
        auto markets = Markets(reply);
        ASSERT_EQ(markets.size(), 12u);
        // Market 1 stands at index 0; the subscription test likewise relies on market 3 standing
        // at index 2.
        EXPECT_EQ(markets[0].MarketId, "1");
        EXPECT_EQ(markets[0].UserId, user);
        EXPECT_EQ(markets[0].MarketName, "Morning Star");
        EXPECT_EQ(markets[0].ResultTime, "09:30 AM");
        EXPECT_EQ(markets[0].HexColor, "#E53935");
        EXPECT_EQ(markets[0].ResultToday, "");  // 08:00, before the result time
        // The clock stands at 2025-03-10, so the previous result is that of 2025-03-09, which
        // DemoResult gives for the market's name and the date.
        EXPECT_EQ(markets[0].ResultPre, MarketBook::DemoResult("Morning Star", "2025-03-09"));
        EXPECT_FALSE(markets[0].IsNew);
        EXPECT_FALSE(markets[0].IsSubscribe);
    }
}

TEST_F(ApiEndpointTest, ASubscriptionAnswersWithTheUsersWholeMarketList) {
    std::string user = RegisterGuest("device-a");
    auto reply = Call("market-subscribe", {{"UserId", user}, {"MarketId", "3"}, {"IsSubscribe", "True"}});
    ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
    EXPECT_EQ(reply.Method, "market-subscribe");
    auto markets = Markets(reply);
    ASSERT_EQ(markets.size(), 12u);
    // The flag is compared with the id test for each market, so a flag set on a wrong market fails
    // just as one missing on market 3 does.
    for (const auto& market : markets)
        EXPECT_EQ(market.IsSubscribe, market.MarketId == "3") << *market.MarketId;

    // A separate market-list request shows that the subscription was kept and not just echoed in
    // the reply.
    EXPECT_TRUE(Markets(Call("market-list", {{"UserId", user}}))[2].IsSubscribe);
    // Another user follows nothing.
    EXPECT_FALSE(Markets(Call("market-list", {{"UserId", RegisterGuest("device-b")}}))[2].IsSubscribe);

    Call("market-subscribe", {{"UserId", user}, {"MarketId", "3"}, {"IsSubscribe", "False"}});
    EXPECT_FALSE(Markets(Call("market-list", {{"UserId", user}}))[2].IsSubscribe);
}

TEST_F(ApiEndpointTest, MarketRequestsWithAWrongUserMarketOrFlagFail) {
    std::string user = RegisterGuest("device-a");
    struct Case {
        std::string method;
        Params params;
        std::string message;
    };
    // The id "1001x" begins with that of the registered user, so it checks that trailing
    // characters are refused and not cut off to leave 1001. Silver Bay is a name the declare
    // command accepts, but here MarketId takes the id only. Months 1 to 12 fail because a request
    // may span six months at most.
    for (const auto& c : std::vector<Case>{
             {"market-list", {}, "Missing parameter 'UserId'."},
             {"market-list", {{"UserId", "1"}}, "Unknown user."},
             {"market-name-list", {{"UserId", "1001x"}}, "Unknown user."},
             {"market-subscribe",
              {{"UserId", user}, {"MarketId", "99"}, {"IsSubscribe", "True"}},
              "Unknown market '99'."},
             {"market-subscribe",
              {{"UserId", user}, {"MarketId", "Silver Bay"}, {"IsSubscribe", "True"}},
              "Unknown market 'Silver Bay'."},
             {"market-subscribe",
              {{"UserId", user}, {"MarketId", "3"}, {"IsSubscribe", "maybe"}},
              "IsSubscribe must be True or False."},
             {"market-subscribe", {{"UserId", user}, {"MarketId", "3"}}, "Missing parameter 'IsSubscribe'."},
             {"market-month-result",
              {{"StartMonth", "1"}, {"EndMonth", "6"}, {"Year", "2024"}},
              "Missing parameter 'MarketId'."},
             {"market-month-result",
              {{"StartMonth", "1"}, {"EndMonth", "12"}, {"Year", "2024"}, {"MarketId", "1"}},
              "StartMonth and EndMonth must name one to six months of one Year."},
             {"market-month-result",
              {{"StartMonth", "x"}, {"EndMonth", "6"}, {"Year", "2024"}, {"MarketId", "1"}},
              "StartMonth and EndMonth must name one to six months of one Year."},
         }) {
        auto reply = Call(c.method, c.params);
        EXPECT_FALSE(reply.Status) << c.method << " " << c.message;
        EXPECT_EQ(reply.Message, c.message) << c.method;
        EXPECT_EQ(reply.Method, c.method);
    }
}

TEST_F(ApiEndpointTest, TheMonthlyGridHasATitleRowAndOneRowPerDayForEitherHalf) {
    struct Case {
        std::string start, end;
        std::vector<std::string> titles;
    };
    for (const auto& c : std::vector<Case>{{"1", "6", {"Date", "Jan", "Feb", "Mar", "Apr", "May", "Jun"}},
                                           {"7", "12", {"Date", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}}}) {
        auto reply =
            Call("market-month-result",
                 {{"StartMonth", c.start}, {"EndMonth", c.end}, {"Year", "2024"}, {"MarketId", "2"}});
        ASSERT_TRUE(reply.Status) << reply.Message.value_or("");
        auto games = wire::Deserialize<GamesModel>(reply.Data);
        ASSERT_TRUE(games);
        EXPECT_EQ(games->Game, "Sunrise Gold");
        // One title row and 31 day rows make 32. The height does not follow the month lengths:
        // June has 30 days, yet row 31 is there for the months that need it.
        ASSERT_EQ(games->MarketResult.size(), 32u);
        const auto& title = games->MarketResult[0];
        EXPECT_EQ((std::vector<std::string>{*title.Date, *title.MOne, *title.MTwo, *title.MThree,
                                            *title.MFour, *title.MFive, *title.MSix}),
                  c.titles);
        EXPECT_EQ(games->MarketResult[1].Date, "01");
        EXPECT_EQ(games->MarketResult[31].Date, "31");
        // MOne is the first requested month and row 1 its first day. StartMonth "7" is one
        // character long and gets a zero in front, which gives the date 2024-07-01.
        EXPECT_EQ(
            games->MarketResult[1].MOne,
            MarketBook::DemoResult("Sunrise Gold",
                                   "2024-" + std::string(c.start.size() == 1 ? "0" : "") + c.start + "-01"));
    }
}

TEST_F(ApiEndpointTest, MethodNamesAreMatchedInAnyCase) {
    auto reply = Call("MARKET-List", {{"UserId", RegisterGuest("device-a")}});
    EXPECT_TRUE(reply.Status);
    // The reply gives the method in its own spelling, not in the one that was sent.
    EXPECT_EQ(reply.Method, "market-list");
}

TEST_F(ApiEndpointTest, RequestsThatCannotBeReadAreAnsweredWithAFailedEnvelope) {
    // One cipher text is made with another key and cannot be read; the other deciphers well but
    // holds an array where an object is expected. They must fail at different steps, with
    // different messages.
    auto wrongKey = Encrypt::ToEncrypt(R"({"Method":"market-list"})", "another-key-0123");
    auto noEnvelope = Encrypt::ToEncrypt("[1,2]", testing::kApiKey);
    ASSERT_TRUE(wrongKey && noEnvelope);
    struct Case {
        std::string form;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{
             {"Data=" + testing::UrlEncode(*wrongKey), "The request could not be deciphered."},
             {"Data=not-base64!", "The request could not be deciphered."},
             {"Data=" + testing::UrlEncode(*noEnvelope), "The request is not an envelope."},
             {"", "The request has no Data field."},
             {"Other=1", "The request has no Data field."},
         }) {
        // PostForm takes the form text itself, so a case can send what no well-formed request
        // would contain.
        auto reply = PostForm(c.form);
        EXPECT_FALSE(reply.Status) << c.form;
        EXPECT_EQ(reply.Message, c.message) << c.form;
    }
    // Even after several requests that failed to decipher, the log must not contain the API key.
    for (const auto& line : LogLines()) EXPECT_EQ(line.find(testing::kApiKey), std::string::npos) << line;

    // An envelope that deciphers but names an unknown method gets its own message, and a plain GET
    // is turned away with status 405, Method Not Allowed.
    EXPECT_EQ(Call("market-stats", {}).Message, "Unknown method 'market-stats'.");
    EXPECT_EQ(http->Get(settings.ApiPath).status, 405u);
}

TEST_F(ApiEndpointTest, TheRepliesActionCodeIsTheRequests) {
    // The envelope is built by hand here so that it carries an ActionCode, which the reply must
    // repeat.
    BaseDataModel request;
    request.Method = "authorize-app";
    request.ActionCode = 42;
    auto cipher = Encrypt::ToEncrypt(wire::Serialize(request), testing::kApiKey);
    EXPECT_EQ(PostForm("Data=" + testing::UrlEncode(*cipher)).ActionCode, 42);
}

}  // namespace
}  // namespace service
