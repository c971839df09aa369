/*
 * Answers the client's API calls: one enciphered form field comes in, one enciphered envelope goes
 * out. Handle deciphers and parses the request, Dispatch picks a handler by method name, and
 * Encipher wraps whatever comes back, failures included. Handlers take their parameters as texts,
 * stop at the first missing or bad one with Fail, and otherwise work through the store and the
 * market book before building a reply. They keep no session between calls: a method that needs a
 * signed-up user looks it up anew from the request's parameters.
 */
#include "service/ApiEndpoint.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>
#include <charconv>
#include <filesystem>

#include "net/wire/ApiDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "records/Api.h"
#include "records/GamesModel.h"
#include "records/MaintenanceUpdateModel.h"
#include "records/MarketModel.h"
#include "records/Param.h"
#include "records/RegType.h"
#include "records/UserProfileModel.h"
#include "service/PasswordHash.h"
#include "service/http/FormData.h"
#include "service/signalr/Hub.h"
#include "service/signalr/ProtectedData.h"

namespace service {

namespace {

// The method is optional because a request that could not be read has no name to echo. Status is
// left at its default; the successful replies set it to true.
BaseDataModel Fail(std::optional<std::string> method, std::string message) {
    BaseDataModel reply;
    reply.Type = RequestType::API;
    reply.Method = std::move(method);
    reply.Message = std::move(message);
    return reply;
}

template <class T>
BaseDataModel Ok(std::string_view method, const T& data, std::string message) {
    BaseDataModel reply;
    reply.Type = RequestType::API;
    reply.Method = std::string(method);
    reply.Message = std::move(message);
    reply.Data = wire::ToJsonValue(data);
    reply.Status = true;
    return reply;
}

// A parameter that must be there and not be empty.
engine::Result<std::string> Require(const wire::OrderedMap<std::string>& params, std::string_view name) {
    const std::string* value = params.Get(name);
    if (!value || value->empty()) return engine::Failure("Missing parameter '" + std::string(name) + "'.");
    return *value;
}

// from_chars takes no leading space or plus sign, and the end test refuses leftovers: "12" gives
// 12, while "12a", "+5", "" and a number too large for an int give nothing.
std::optional<int> Integer(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Where the release package is downloaded: any name under /download/ serves the one
// package; the file's own name is there for whoever saves it.
std::string PackageAddress(const std::string& publicUrl, const std::string& package) {
    // Only the last part of the path goes out, so the address does not show the server's
    // directories. A package "/data/app 1.apk" ends up as /download/app%201.apk; publicUrl must
    // come without a trailing slash, as one is added here.
    std::string name = std::filesystem::path(package).filename().string();
    return publicUrl + "/download/" + boost::urls::encode(name, boost::urls::unreserved_chars);
}

constexpr std::string_view kUnknownUser = "Unknown user.";
// One text for both cases, so the reply does not tell which of the two was wrong.
constexpr std::string_view kBadLogin = "Unknown login id or wrong password.";

}  // namespace

ApiEndpoint::ApiEndpoint(Store& store, MarketBook& markets, const Settings& settings, const Clock& clock,
                         const PasswordHash& passwords, RegistrationLimit& registrations, LogSink log)
    : m_store(store),
      m_markets(markets),
      m_settings(settings),
      m_clock(clock),
      m_passwords(passwords),
      m_registrations(registrations),
      m_log(std::move(log)) {}

std::int64_t ApiEndpoint::Now() const {
    return std::chrono::floor<std::chrono::seconds>(m_clock.Now()).time_since_epoch().count();
}

std::string ApiEndpoint::Handle(std::string_view formBody, const std::string& client) {
    auto form = http::FormData::Parse(formBody);
    const std::string* data = form ? form->Find("Data") : nullptr;
    if (!data) return Encipher(Fail(std::nullopt, "The request has no Data field."));
    auto plain = Encrypt::ToDecrypt(*data, m_settings.ApiKey);
    if (!plain) {
        m_log("API request dropped: its Data does not decipher under the API key");
        return Encipher(Fail(std::nullopt, "The request could not be deciphered."));
    }
    auto request = wire::Deserialize<BaseDataModel>(*plain);
    if (!request) {
        m_log("API request dropped: its Data is not an envelope: " + request.Error());
        return Encipher(Fail(std::nullopt, "The request is not an envelope."));
    }
    BaseDataModel reply = Dispatch(*request, client);
    // Set here once for the handlers, so the client gets back the code it sent, also with a Fail
    // from Dispatch.
    reply.ActionCode = request->ActionCode;
    return Encipher(reply);
}

BaseDataModel ApiEndpoint::Dispatch(const BaseDataModel& request, const std::string& client) {
    // Method names match in any letter case, which holds only as long as the Api constants are in
    // lower case. A missing method becomes an empty name and ends at the last line as unknown.
    std::string method = signalr::ToLower(request.Method.value_or(""));
    auto params = wire::Deserialize<Params>(request.Data);
    if (!params) return Fail(request.Method, "The request's Data must be an object of texts.");
    // Runs before the handlers read markets or results, so a reply includes what has just been
    // declared.
    m_markets.DeclareDue();
    if (method == Api::AUTHORIZE_APP) return AuthorizeApp(*params);
    if (method == Api::USER_REGISTRATION) return UserRegistration(*params, client);
    if (method == Api::USER_LOGIN) return UserLogin(*params);
    if (method == Api::UPDATE_DEVICE_INFO) return UpdateDeviceInfo(*params);
    // Two names share one handler; the name goes along so that the reply carries the one that was
    // asked for.
    if (method == Api::MARKET_LIST || method == Api::MARKET_NAME_LIST) return MarketList(*params, method);
    if (method == Api::MARKET_SUBSCRIBE) return MarketSubscribe(*params);
    if (method == Api::MARKET_MONTH_RESULT) return MarketMonthResult(*params);
    return Fail(request.Method, "Unknown method '" + request.Method.value_or("") + "'.");
}

// Tells the client about maintenance, the newest release, contacts and scale, without needing a
// user. The settings are handed to the store as defaults for its own configuration.
BaseDataModel ApiEndpoint::AuthorizeApp(const Params&) {
    AppConfig defaults;
    defaults.ReleaseVersion = m_settings.ReleaseVersion;
    defaults.ReleasePackage = m_settings.Package;
    defaults.ContactJson = m_settings.ContactJson;
    defaults.ScaleRatio = m_settings.ScaleRatio;
    AppConfig config = m_store.LoadAppConfig(defaults);

    MaintenanceUpdateModel answer;
    if (config.MaintenanceOn) {
        MaintenanceModel maintenance;
        maintenance.IsForefull = config.MaintenanceForceful;
        maintenance.Msg = config.MaintenanceMessage.empty() ? "The service is under maintenance."
                                                            : config.MaintenanceMessage;
        answer.MaintenanceModel = maintenance;
    }
    UpdateModel release;
    release.AndroidAppVersion = config.ReleaseVersion;
    release.IOSAppVersion = config.ReleaseVersion;
    release.AndroidAppLink = config.ReleasePackage.empty()
                                 ? std::string()
                                 : PackageAddress(m_settings.PublicUrl, config.ReleasePackage);
    release.IOSAppLink = "";
    answer.ActiveAppVersion = release;
    // Contact details that are absent or do not parse give an empty model rather than a failed
    // call; the two addresses are then filled in from PublicUrl, BaseUrl with a closing slash and
    // ServerUrl without.
    auto contact = config.ContactJson.empty() ? wire::Result<ContactModel>(ContactModel{})
                                              : wire::Deserialize<ContactModel>(config.ContactJson);
    answer.ContactInfo = contact ? *contact : ContactModel{};
    if (!answer.ContactInfo->BaseUrl) answer.ContactInfo->BaseUrl = m_settings.PublicUrl + "/";
    if (!answer.ContactInfo->ServerUrl) answer.ContactInfo->ServerUrl = m_settings.PublicUrl;
    answer.ScaleRatio = static_cast<float>(config.ScaleRatio);
    return Ok(Api::AUTHORIZE_APP, answer, "OK");
}

// Stores a new guest, or hands back the existing one if the login id is known and the password
// fits. The checks on type, texts and one-time password come before the store is asked or a digest
// made.
BaseDataModel ApiEndpoint::UserRegistration(const Params& params, const std::string& client) {
    // Every attempt counts, a wrong one-time password included: each may cost a digest.
    if (!m_registrations.Take(client, m_clock.Now())) {
        return Fail(std::string(Api::USER_REGISTRATION),
                    "Too many registrations from this address. Try again in a minute.");
    }
    auto regTypeText = Require(params, Param::REG_TYPE);
    if (!regTypeText) return Fail(std::string(Api::USER_REGISTRATION), regTypeText.Error());
    auto regType = wire::ParseEnum<RegType>(*regTypeText);
    // Text that names no RegType parses to nothing, which also differs from GUEST and is refused
    // here.
    if (regType != RegType::GUEST) {
        return Fail(std::string(Api::USER_REGISTRATION),
                    "Registration as " + *regTypeText + " is not offered; register as GUEST.");
    }
    auto loginId = Require(params, Param::LOGIN_ID);
    if (!loginId) return Fail(std::string(Api::USER_REGISTRATION), loginId.Error());
    auto password = Require(params, Param::PASSWORD);
    if (!password) return Fail(std::string(Api::USER_REGISTRATION), password.Error());
    const std::string* otp = params.Get(Param::OTP);
    // With no GuestOtp configured the check is off; with one, a missing OTP parameter fails like a
    // wrong one.
    if (!m_settings.GuestOtp.empty() && (!otp || *otp != m_settings.GuestOtp)) {
        return Fail(std::string(Api::USER_REGISTRATION), "Wrong one-time password.");
    }

    // The same device registers as the same guest again. Of two first registrations of one
    // device at once, the later one finds the user the earlier one stored.
    auto user = m_store.FindUserByLogin(*loginId);
    // True only if this call added the user: its digest was just made from this password, so
    // checking again would be wasted work. A user found instead must match, or the login id alone
    // would give out the profile and its Guid.
    bool stored = false;
    if (!user) {
        user = m_store.AddUser(*loginId, m_passwords.Make(*password), "GUEST", "Guest", signalr::NewGuid(),
                               Now());
        stored = user.has_value();
        if (!user) user = m_store.FindUserByLogin(*loginId);
        if (!user) return Fail(std::string(Api::USER_REGISTRATION), "The user could not be stored.");
    }
    if (!stored && !m_passwords.Matches(*password, user->PasswordHash)) {
        return Fail(std::string(Api::USER_REGISTRATION), std::string(kBadLogin));
    }
    // Profile leaves the method empty, so each caller fills in its own name.
    BaseDataModel reply = Profile(*user);
    reply.Method = std::string(Api::USER_REGISTRATION);
    return reply;
}

BaseDataModel ApiEndpoint::UserLogin(const Params& params) {
    auto loginId = Require(params, Param::LOGIN_ID);
    if (!loginId) return Fail(std::string(Api::USER_LOGIN), loginId.Error());
    auto password = Require(params, Param::PASSWORD);
    if (!password) return Fail(std::string(Api::USER_LOGIN), password.Error());
    auto user = m_store.FindUserByLogin(*loginId);
    if (!user || !m_passwords.Matches(*password, user->PasswordHash)) {
        return Fail(std::string(Api::USER_LOGIN), std::string(kBadLogin));
    }
    BaseDataModel reply = Profile(*user);
    reply.Method = std::string(Api::USER_LOGIN);
    return reply;
}

BaseDataModel ApiEndpoint::UpdateDeviceInfo(const Params& params) {
    auto user = FindUser(params);
    if (!user) return Fail(std::string(Api::UPDATE_DEVICE_INFO), user.Error());
    // The user id is no secret; the account's Guid, which only its own profile carries, is.
    const std::string* guid = params.Get(Param::GUID);
    // Answers as for an unknown id, so the reply does not confirm that the user exists.
    if (!guid || *guid != user->Guid)
        return Fail(std::string(Api::UPDATE_DEVICE_INFO), std::string(kUnknownUser));
    auto deviceId = Require(params, Param::DEVICE_ID);
    if (!deviceId) return Fail(std::string(Api::UPDATE_DEVICE_INFO), deviceId.Error());

    auto get = [&](std::string_view name) { return params.Get(name) ? *params.Get(name) : std::string(); };
    // Filled by position, so the order must follow the fields of Device; the values after the
    // first are all texts, so a swap would still compile.
    Device device{user->Id,
                  *deviceId,
                  get(Param::INSTALLER),
                  get(Param::APP_VER),
                  get(Param::DEVICE_MODEL),
                  get(Param::DEVICE_NAME),
                  get(Param::DEVICE_TOKEN),
                  get(Param::OS),
                  get(Param::WIDTH),
                  get(Param::HEIGHT),
                  get(Param::IP)};
    if (!m_store.PutDevice(device, Now()))
        return Fail(std::string(Api::UPDATE_DEVICE_INFO), "The device could not be stored.");
    BaseDataModel reply;
    reply.Type = RequestType::API;
    reply.Method = std::string(Api::UPDATE_DEVICE_INFO);
    reply.Message = "Device information updated.";
    reply.Status = true;
    return reply;
}

BaseDataModel ApiEndpoint::MarketList(const Params& params, std::string_view method) {
    auto user = FindUser(params);
    if (!user) return Fail(std::string(method), user.Error());
    return Markets(*user, method);
}

BaseDataModel ApiEndpoint::MarketSubscribe(const Params& params) {
    auto user = FindUser(params);
    if (!user) return Fail(std::string(Api::MARKET_SUBSCRIBE), user.Error());
    auto market = FindMarket(params);
    if (!market) return Fail(std::string(Api::MARKET_SUBSCRIBE), market.Error());
    auto subscribe = Require(params, Param::IS_SUBSCRIBE);
    if (!subscribe) return Fail(std::string(Api::MARKET_SUBSCRIBE), subscribe.Error());
    // True, TRUE and true are alike; 1 or yes is refused rather than read as false.
    std::string flag = signalr::ToLower(*subscribe);
    if (flag != "true" && flag != "false") {
        return Fail(std::string(Api::MARKET_SUBSCRIBE), "IsSubscribe must be True or False.");
    }
    if (!m_store.SetFollow(user->Id, market->Id, flag == "true")) {
        return Fail(std::string(Api::MARKET_SUBSCRIBE), "The subscription could not be stored.");
    }
    // The whole list goes back, read after the change, so the client need not ask for it again.
    return Markets(*user, Api::MARKET_SUBSCRIBE);
}

BaseDataModel ApiEndpoint::MarketMonthResult(const Params& params) {
    auto start = Require(params, Param::START_MONTH);
    if (!start) return Fail(std::string(Api::MARKET_MONTH_RESULT), start.Error());
    auto end = Require(params, Param::END_MONTH);
    if (!end) return Fail(std::string(Api::MARKET_MONTH_RESULT), end.Error());
    auto year = Require(params, Param::YEAR);
    if (!year) return Fail(std::string(Api::MARKET_MONTH_RESULT), year.Error());
    auto market = FindMarket(params);
    if (!market) return Fail(std::string(Api::MARKET_MONTH_RESULT), market.Error());
    auto startMonth = Integer(*start), endMonth = Integer(*end), yearNumber = Integer(*year);
    // Grid is asked only when the three texts are whole numbers; a month of "3a" and a range Grid
    // refuses both leave no grid and get the same message.
    auto grid = startMonth && endMonth && yearNumber
                    ? m_markets.Grid(*market, *yearNumber, *startMonth, *endMonth)
                    : std::nullopt;
    if (!grid) {
        return Fail(std::string(Api::MARKET_MONTH_RESULT),
                    "StartMonth and EndMonth must name one to six months of one Year.");
    }
    GamesModel games;
    games.Game = grid->Game;
    for (const auto& row : grid->Rows) {
        // Reads seven cells, so each row of the grid must have at least that many.
        games.MarketResult.push_back({row[0], row[1], row[2], row[3], row[4], row[5], row[6]});
    }
    return Ok(Api::MARKET_MONTH_RESULT, games, "OK");
}

// Turns the user id parameter into a stored user. The text must be a number to its last character:
// "12x" stops at x and is answered as an unknown user, as is a number beyond 64 bits; a missing
// parameter gets its own message.
engine::Result<User> ApiEndpoint::FindUser(const Params& params) {
    auto userId = Require(params, Param::USER_ID);
    if (!userId) return engine::Failure(userId.Error());
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(userId->data(), userId->data() + userId->size(), id);
    auto user =
        ec == std::errc() && end == userId->data() + userId->size() ? m_store.FindUser(id) : std::nullopt;
    if (!user) return engine::Failure(std::string(kUnknownUser));
    return std::move(*user);
}

// Works as FindUser does, by number only: a market's name, which the declare command accepts, is
// unknown here.
engine::Result<Market> ApiEndpoint::FindMarket(const Params& params) {
    auto marketId = Require(params, Param::MARKET_ID);
    if (!marketId) return engine::Failure(marketId.Error());
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(marketId->data(), marketId->data() + marketId->size(), id);
    auto market = ec == std::errc() && end == marketId->data() + marketId->size() ? m_store.FindMarketById(id)
                                                                                  : std::nullopt;
    if (!market) return engine::Failure("Unknown market '" + *marketId + "'.");
    return std::move(*market);
}

// UserId and PlayerId carry the same number. The Guid goes out here and UpdateDeviceInfo asks for
// it back, so a profile must go only to a caller whose password was checked or just stored.
BaseDataModel ApiEndpoint::Profile(const User& user) {
    UserProfileModel profile;
    profile.PPic = "1";
    profile.UName = user.Name;
    profile.UserId = std::to_string(user.Id);
    profile.CountryId = "0";
    profile.PlayerId = std::to_string(user.Id);
    profile.IsVerify = false;
    profile.IsActive = true;
    profile.RegType = wire::ParseEnum<RegType>(user.RegType).value_or(RegType::GUEST);
    profile.Guid = user.Guid;
    // The client keeps MobileNo as its login id.
    profile.MobileNo = user.LoginId;
    profile.LoginId = user.LoginId;
    return Ok("", profile, "OK");
}

// Shared by MarketList and MarketSubscribe, whose successful replies differ only in the method
// name. The user's id goes to both the book and the model.
BaseDataModel ApiEndpoint::Markets(const User& user, std::string_view method) {
    std::vector<MarketModel> markets;
    for (const auto& view : m_markets.List(user.Id)) markets.push_back(ToMarketModel(view, user.Id));
    return Ok(method, markets, "OK");
}

std::string ApiEndpoint::Encipher(const BaseDataModel& reply) {
    auto cipher = Encrypt::ToEncrypt(wire::Serialize(reply), m_settings.ApiKey);
    ApiDataModel body;
    // If enciphering fails, Data keeps its default: the reply goes out without its contents, not
    // in plain text.
    if (cipher) body.Data = *cipher;
    return wire::Serialize(body);
}

}  // namespace service
