// What any client can ask the service once its request is read: an API envelope (its method and
// parameters, month ranges included) against a real store, and the hub "Event"'s calls. The first
// byte picks how the rest is read:
//   0  an envelope's JSON text, dispatched;
//   1  a form body, handled as the API's HTTP endpoint handles it;
//   2  a method on the first line and "name=value" parameters on the others, dispatched ("$user"
//      and "$guid" stand for the user the store holds);
//   3  hub calls, one a line: the line's first byte picks the method and the connection, the
//      rest is the record, enciphered under the game-server key unless that byte's high bit
//      says the rest is the call's arguments as they are ("$user" as above).
// Nothing crashes; every failure says why; a reply is a readable envelope, enciphered when it
// goes back over HTTP; a month grid is only made for one to six months of one year; a login or
// registration with another password than the user's fails, as does a device update without the
// user's Guid. A hub call whose argument does not decipher pushes nothing and is logged; every
// push deciphers to the record its method carries; a broadcast goes to the sender's own lobby.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/Fuzz.h"
#include "net/wire/Actor.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/OrderedMap.h"
#include "net/wire/RoomInfo.h"
#include "records/GamesModel.h"
#include "service/ApiEndpoint.h"
#include "service/EventHub.h"
#include "service/MarketBook.h"
#include "service/signalr/HubClients.h"

namespace {

namespace json = boost::json;
using namespace std::chrono;

// Form deciphers replies with kApiKey, and the hub checks encipher and decipher with kGameKey. The
// keys differ, so each side is held to its own.
constexpr std::string_view kApiKey = "api-key-of-the-fuzz-0123456789ab";
constexpr std::string_view kGameKey = "game-key-of-the-fuzz-0123456789a";
// RequireSoundPush expects this text as a broadcast's LobbyId and, after "lobby:", as the name of
// the group it goes to.
constexpr std::string_view kBrand = "Brivane";
constexpr std::string_view kDevice = "device-of-the-fuzz";

// Digests that cost nothing: the fuzzer is after the requests, not the hash.
class CheapHash : public service::PasswordHash {
protected:
    // Keeps the salt and the password readable and ignores the last parameter: salt "s" and
    // password "p" give "s:p". Under one salt two different passwords still give two different
    // digests, so the login checks in RequireSoundReply keep their meaning.
    std::string Digest(std::string_view password, std::string_view salt, int) const override {
        return std::string(salt) + ":" + std::string(password);
    }
};

// The service that the inputs run against, built once by TheWorld and never reset: apart from the
// log, what one input changes in the store is there for the next. The endpoint is handed the
// store, markets, settings, clock, passwords and registrations, so they are declared ahead of it
// and outlive it. Its log callback holds this object's address, so a World must stay where it was
// built.
struct World {
    service::Settings settings;
    std::unique_ptr<service::Store> store;
    // Set to 10:00 on 15 March 2024, and nothing in these functions moves it, so what depends on
    // the date does not change with the day the fuzzer runs.
    service::ManualClock clock{sys_days{year{2024} / March / 15} + hours{10}};
    std::unique_ptr<service::MarketBook> markets;
    CheapHash passwords;
    service::RegistrationLimit registrations{0};
    std::unique_ptr<service::ApiEndpoint> api;
    std::vector<std::string> log;
    // A copy taken when the World is built. Substituted reads the id and Guid from it, while
    // RequireSoundReply asks the store again.
    service::User user;  // registered with kDevice as login id and password

    // The order counts: the settings are filled before the store and endpoint are made, the
    // markets are seeded before any request, and the user registers last because that already goes
    // through the endpoint.
    World() {
        settings.ApiKey = kApiKey;
        settings.GameServerKey = kGameKey;
        settings.BrandName = kBrand;
        settings.PublicUrl = "http://127.0.0.1:5080";
        auto opened = service::Store::Open((fuzz::ScratchFolder() / "service.db").string());
        fuzz::Require(opened.Ok(), "the store opens");
        store = std::move(*opened);
        markets = std::make_unique<service::MarketBook>(*store, clock, 0);
        markets->Seed();
        api = std::make_unique<service::ApiEndpoint>(
            *store, *markets, settings, clock, passwords, registrations,
            [this](std::string_view line) { log.emplace_back(line); });
        // The user is made by an ordinary request, so the store holds what the service itself
        // writes at registration. GuestOtp is read from the settings, so it agrees with whatever
        // they hold.
        auto registered = api->Dispatch(Request("user-registration", {{"RegType", "GUEST"},
                                                                      {"LoginId", std::string(kDevice)},
                                                                      {"Password", std::string(kDevice)},
                                                                      {"Otp", settings.GuestOtp}}),
                                        "client");
        fuzz::Require(registered.Status, "the fuzz's user registers");
        user = *store->FindUserByLogin(kDevice);
    }

    // Builds the envelope from plain pairs, for the registration above and for Parameters. The map
    // hands the pairs over sorted by name, with each name once.
    static BaseDataModel Request(std::string method, const std::map<std::string, std::string>& params) {
        wire::OrderedMap<std::string> data;
        for (const auto& [name, value] : params) data[name] = value;
        BaseDataModel request;
        request.Type = RequestType::API;
        request.Method = std::move(method);
        request.Data = wire::ToJsonValue(data);
        return request;
    }
};

// Built on the first call and kept until the process ends; later calls return the same object.
World& TheWorld() {
    static World world;
    return world;
}

// Puts the stored user's id and Guid in place of every "$user" and "$guid", since an input cannot
// know them beforehand. With id 7, "$user$user" becomes "7$user" and then "77".
std::string Substituted(std::string text) {
    const World& world = TheWorld();
    for (auto [name, value] : {std::pair{std::string("$user"), std::to_string(world.user.Id)},
                               std::pair{std::string("$guid"), world.user.Guid}}) {
        // The search goes on after the inserted value, not inside it, so the loop ends whatever
        // the value holds.
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    }
    return text;
}

// The number only when the whole text is one that fits an int: "12" gives 12, while "12a", "+3",
// an empty text and a null pointer give nothing.
std::optional<int> Integer(const std::string* text) {
    int value = 0;
    if (!text) return std::nullopt;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// Judges a reply next to the request that led to it, so it serves Envelope and Parameters, which
// have both in the clear. The checks on every reply come first; those after the early return hold
// for successes alone.
void RequireSoundReply(const BaseDataModel& request, const BaseDataModel& reply) {
    World& world = TheWorld();
    fuzz::Require(reply.Type == RequestType::API, "an API reply is an API envelope");
    if (!reply.Status) fuzz::Require(reply.Message && !reply.Message->empty(), "a failure says why");
    // The reply is written, read and written again, and the two texts are compared, so a field
    // lost or altered on the way shows without comparing the models member by member.
    auto again = wire::Deserialize<BaseDataModel>(wire::Serialize(reply));
    fuzz::Require(again && wire::Serialize(*again) == wire::Serialize(reply),
                  "a reply is a readable envelope");
    if (!reply.Status) return;

    auto params = wire::Deserialize<wire::OrderedMap<std::string>>(request.Data);
    fuzz::Require(params.Ok(), "a request answered has parameters");
    // Lower case lets the checks below apply however the input spelled the method; a missing
    // method becomes an empty name that matches none of them.
    const std::string method = service::signalr::ToLower(request.Method.value_or(""));
    auto param = [&](std::string_view name) { return params->Get(name); };
    if (method == "market-month-result") {
        // Months 3 to 8 pass with a difference of 5 and 3 to 9 fail with 6. Months 11 to 2 fail
        // because the start is after the end, so no range runs over into another year.
        auto start = Integer(param("StartMonth")), end = Integer(param("EndMonth")),
             year = Integer(param("Year"));
        fuzz::Require(start && end && year && *start >= 1 && *start <= *end && *end <= 12 &&
                          *end - *start <= 5 && *year >= 1 && *year <= 9999,
                      "a month grid is made for one to six months of one year");
        auto games = wire::Deserialize<GamesModel>(reply.Data);
        fuzz::Require(games && games->MarketResult.size() == 32, "a month grid has a title row and 31 days");
    }
    const std::string* login = param("LoginId");
    const std::string* password = param("Password");
    // Only kDevice's password is known here, so a success under another login id, which an earlier
    // input may have registered, is not judged.
    if ((method == "user-login" || method == "user-registration") && login && *login == kDevice)
        fuzz::Require(password && *password == kDevice, "only the user's own password logs in");
    if (method == "update-device-info") {
        int64_t id = 0;
        const std::string* userId = param("UserId");
        std::from_chars(userId->data(), userId->data() + userId->size(), id);
        // Looked up by the id in the request, as the update may name a user other than the World's
        // own.
        auto owner = world.store->FindUser(id);
        const std::string* guid = param("Guid");
        fuzz::Require(owner && guid && *guid == owner->Guid, "a device is updated only with the user's Guid");
    }
}

// Text that does not read as an envelope is dropped. "$user" and "$guid" are not replaced here, so
// they arrive as written.
void Envelope(std::string_view text) {
    auto request = wire::Deserialize<BaseDataModel>(std::string(text));
    if (!request) return;
    RequireSoundReply(*request, TheWorld().api->Dispatch(*request, "client"));
}

// Unlike the other two ways in, nothing is dropped beforehand: whatever the body holds, the answer
// must carry Data that deciphers to an envelope. A refusal is held to this as well.
void Form(std::string_view text) {
    World& world = TheWorld();
    auto body = wire::Deserialize<ApiDataModel>(world.api->Handle(text, "client"));
    fuzz::Require(body && body->Data, "an API reply over HTTP carries Data");
    auto plain = Encrypt::ToDecrypt(*body->Data, kApiKey);
    fuzz::Require(plain.Ok(), "an API reply deciphers under the API key");
    auto reply = wire::Deserialize<BaseDataModel>(*plain);
    fuzz::Require(reply.Ok() && reply->Type == RequestType::API, "an API reply over HTTP is an envelope");
}

// From "user-login", "LoginId=x" and "Password=a=b" on three lines come the method user-login and
// the values "x" and "a=b", as only the first "=" splits a line. A line without "=" is a name with
// an empty value, and a repeated name keeps its last value. Without a newline the whole text is
// the method.
void Parameters(std::string_view text) {
    const auto newline = text.find('\n');
    std::map<std::string, std::string> params;
    for (std::string_view rest = newline == std::string_view::npos ? std::string_view()
                                                                   : text.substr(newline + 1);
         !rest.empty();) {
        const std::string_view line = fuzz::NextLine(rest);
        const auto equals = line.find('=');
        params[std::string(line.substr(0, equals))] = equals == std::string_view::npos
                                                          ? std::string()
                                                          : Substituted(std::string(line.substr(equals + 1)));
    }
    // As it would arrive: read from its text, which only valid UTF-8 survives.
    auto request = wire::Deserialize<BaseDataModel>(
        wire::Serialize(World::Request(std::string(text.substr(0, newline)), params)));
    if (!request) return;
    RequireSoundReply(*request, TheWorld().api->Dispatch(*request, "client"));
}

// -- the hub --------------------------------------------------------------------------------------

struct Push {
    std::string to;  // a connection id, or a group
    // Also true for a push to everyone, recorded with "*" as its address.
    bool group = false;
    std::string method;
    json::array args;
};

// Takes the place of the connected clients: pushes are kept in order and group membership by
// connection, for HubCalls to examine after each call.
class RecordingClients : public service::signalr::HubClients {
public:
    void Client(const std::string& connectionId, std::string_view method, json::array args) override {
        pushes.push_back({connectionId, false, std::string(method), std::move(args)});
    }
    void Group(std::string_view group, std::string_view method, json::array args) override {
        pushes.push_back({std::string(group), true, std::string(method), std::move(args)});
    }
    void All(std::string_view method, json::array args) override {
        // Recorded as a group push, this passes the check on the addressee, but a broadcast sent
        // this way would fail, as "*" is not the lobby's group.
        pushes.push_back({"*", true, std::string(method), std::move(args)});
    }
    void AddToGroup(const std::string& connectionId, std::string_view group) override {
        groups[connectionId].insert(std::string(group));
    }
    void RemoveFromGroup(const std::string& connectionId, std::string_view group) override {
        groups[connectionId].erase(std::string(group));
    }

    std::vector<Push> pushes;
    std::map<std::string, std::set<std::string>> groups;
};

// HubCalls picks from this list by position, with a remainder of 6. Changing the order changes
// what existing inputs call, and changing the length means changing that 6 and the cases in
// IsRecordOf.
constexpr const char* kMethods[] = {"ConnectUser", "OnRequestEvent", "JoinRoom",
                                    "ReJoinRoom",  "LeaveRoom",      "PublicBroadcast"};
constexpr const char* kConnections[] = {"connection-a", "connection-b", "connection-c"};

template <class T>
void RequireCarries(const std::string& plain, const char* what) {
    fuzz::Require(wire::Deserialize<T>(plain).Ok(), what);
}

// The method's name decides which record the deciphered text must hold. A name without a branch
// fails in the last one, so a new client method of the hub needs its place here.
void RequireSoundPush(const Push& push, const std::string& caller) {
    fuzz::Require(push.group || push.to == caller, "a push goes to the caller or to a group");
    fuzz::Require(push.args.size() == 1 && push.args[0].is_string(), "a push carries one text");
    auto plain = Encrypt::ToDecrypt(std::string_view(push.args[0].get_string()), kGameKey);
    fuzz::Require(plain.Ok(), "a push deciphers under the game-server key");
    const std::string& method = push.method;
    if (method == "OnConnectUser" || method == "OnConnectUserFailed") {
        RequireCarries<LobbyInfo>(*plain, "a connect answer carries the lobby");
    } else if (method == "EventResponse") {
        RequireCarries<BaseDataModel>(*plain, "an event answer carries an envelope");
    } else if (method == "OnPublicBroadcast") {
        auto broadcast = wire::Deserialize<BroadcastDataModel>(*plain);
        fuzz::Require(broadcast && broadcast->LobbyId == kBrand && push.to == "lobby:" + std::string(kBrand),
                      "a broadcast goes to the sender's own lobby");
    } else {
        fuzz::Require(method == "OnRoomJoined" || method == "OnRoomJoinFailed" || method == "OnSwitchRoom" ||
                          method == "OnLeaveRoom",
                      "a push is one of the hub's client methods");
        RequireCarries<RoomInfo>(*plain, "a room answer carries the room");
    }
}

// The call's arguments: one record enciphered under the key, or the text as it is.
json::array Arguments(uint8_t choice, std::string_view rest) {
    // With the high bit set, "[1,2]" gives two arguments and "abc", which is no JSON array, gives
    // one text. This is how a wrong number or type of arguments gets to the hub.
    if (choice & 0x80) {
        boost::system::error_code ec;
        json::value parsed = json::parse(rest, ec);
        if (!ec && parsed.is_array()) return parsed.get_array();
        return json::array{json::string(rest)};
    }
    // The names are replaced before enciphering, as they could not be found afterwards.
    return json::array{json::string(*Encrypt::ToEncrypt(Substituted(std::string(rest)), kGameKey))};
}

// Tells HubCalls whether a deciphered text is the record that the method takes. JoinRoom,
// ReJoinRoom and LeaveRoom share the last line, a map of texts.
bool IsRecordOf(const char* method, const std::string& plain) {
    const std::string_view name = method;
    if (name == "ConnectUser") return wire::Deserialize<Actor>(plain).Ok();
    if (name == "OnRequestEvent") return wire::Deserialize<BaseDataModel>(plain).Ok();
    if (name == "PublicBroadcast") return wire::Deserialize<BroadcastDataModel>(plain).Ok();
    return wire::Deserialize<wire::OrderedMap<std::string>>(plain).Ok();
}

// One hub and one set of clients serve all lines of an input, so a later call meets the rooms and
// lobbies that earlier ones joined.
void HubCalls(std::string_view text) {
    World& world = TheWorld();
    service::EventHub hub(*world.store, world.settings,
                          [&world](std::string_view line) { world.log.emplace_back(line); });
    RecordingClients clients;
    hub.UseClients(clients);
    while (!text.empty()) {
        const std::string_view line = fuzz::NextLine(text);
        if (line.empty()) continue;
        const auto choice = static_cast<uint8_t>(line[0]);
        // Byte 65 ("A") gives 65 % 6 = 5, PublicBroadcast, and 65 / 6 = 10, 10 % 3 = 1,
        // connection-b. Byte 193 is the same with the high bit set, so it picks the same pair with
        // its arguments left as they are.
        const char* method = kMethods[(choice & 0x7F) % 6];
        const std::string connection = kConnections[(choice & 0x7F) / 6 % 3];
        const json::array args = Arguments(choice, line.substr(1));
        // The number of arguments is part of the lookup, so a line whose count fits no method is
        // skipped. The first argument is read only after a handler is found.
        const auto* handler = hub.FindMethod(method, args.size());
        if (!handler) continue;

        auto plain = args[0].is_string()
                         ? Encrypt::ToDecrypt(std::string_view(args[0].get_string()), kGameKey)
                         : wire::Result<std::string>(wire::Failure("not a text"));
        // Worked out apart from the hub, by deciphering the argument here, so the hub's own
        // verdict can be held against it.
        const bool readable = plain && IsRecordOf(method, *plain);
        // Pushes and log lines pile up over the whole input; these counts mark where this call's
        // own begin.
        const size_t pushed = clients.pushes.size(), logged = world.log.size();
        // Made anew for each line, so nothing the hub puts in it reaches the next call.
        json::object state;
        service::signalr::HubCall call{connection, state};
        (*handler)(call, args);
        // Nothing is asked the other way round: a readable record may still lead to no push.
        if (!readable)
            fuzz::Require(clients.pushes.size() == pushed && world.log.size() > logged,
                          "a call without a readable record pushes nothing and is logged");
        for (size_t i = pushed; i < clients.pushes.size(); ++i)
            RequireSoundPush(clients.pushes[i], connection);
        // Looks at every connection after each call, so a room that was joined without leaving the
        // last one shows at the line that did it.
        for (const auto& [member, groups] : clients.groups) {
            fuzz::Require(
                std::count_if(groups.begin(), groups.end(),
                              [](const std::string& group) { return group.starts_with("room:"); }) <= 1,
                "a connection is in one room at most");
        }
    }
    // All three leave, including those that no line used, so the hub also meets a disconnect from
    // a connection it never heard of.
    for (const char* connection : kConnections) hub.OnDisconnected(connection, true);
    world.log.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Built before the input is read, so the store is open and the user registered whichever way
    // is picked.
    TheWorld();
    const std::string_view text = fuzz::Text(data + 1, size - 1);
    // The digits work as first bytes in a hand-written input: "0" is 48, which leaves 0, and "3"
    // is 51, which leaves 3.
    switch (data[0] % 4) {
        case 0:
            Envelope(text);
            break;
        case 1:
            Form(text);
            break;
        case 2:
            Parameters(text);
            break;
        default:
            HubCalls(text);
            break;
    }
    // The World outlives the input, so its log would otherwise grow with every run.
    TheWorld().log.clear();
    return 0;
}
