/*
 * Carries requests to the service by two routes, HTTP posts and hub calls, and brings both kinds
 * of answer back as records. A hub request passes through SendRecord, and its answer arrives later
 * as a push that a receive step deciphers, parses and hands to an event or a virtual step. An API
 * request is a coroutine that ends in OnAPIResponse whether or not a reply came. OnEnable has to
 * run first, since it fills the keys both routes read and builds the client they use. Connection
 * callbacks wait in single slots that the hub notifications empty, and state changes start and
 * stop the reconnect timer.
 */
#include "net/SignalRConnection.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/net/http/WWWForm.h"
#include "net/HubConnectionClient.h"
#include "net/wire/ApiDataModel.h"
#include "net/wire/Constant.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Hubs.h"
#include "net/wire/Json.h"
#include "net/wire/Methods.h"
#include "net/wire/NetworkConstent.h"
#include "net/wire/OrderedMap.h"
#include "net/wire/SecretMembers.h"

using engine::ConnectionStates;
using engine::Log;
using Orvel::Library::Constant;

namespace {

// A room request: text keys to text values, in the order they are added.
using RoomRequest = wire::OrderedMap<std::optional<std::string>>;

// Measured from the close, the retry ticks fall at 1, 6, 11 and so on for as long as the state
// does not change. Any state change cancels the timer, so an attempt that ends in a new close is
// followed by a tick after 1, not 5.
constexpr double kReconnectFirstDelay = 1;
constexpr double kReconnectPeriod = 5;
// During an outage InternetState::Disconnect is raised at 0.5, 5.5, 10.5 and so on, counted from
// the frame that noticed the loss.
constexpr double kInternetToastFirstDelay = 0.5;
constexpr double kInternetToastPeriod = 5;

// A function-local static is built on first use, so a factory can be set even during static
// initialization in another source file. It starts empty, which OnEnable takes to mean
// HubConnectionClient.
SignalRConnection::HubClientFactory& Factory() {
    static SignalRConnection::HubClientFactory factory;
    return factory;
}

// Strips white space at both ends and leaves inner spaces alone. For " host:80\n" the first kept
// index is 1 and the last is 7, so 7 - 1 + 1 = 7 characters remain: "host:80".
std::string Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    // Text made only of white space has no first character to keep, and substr would throw on
    // npos.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

// The one hub the service offers; its wire name is the member name.
std::string EventHubName() {
    return std::string(wire::EnumName(Hubs::Event));
}

// The enumerator's number travels as decimal text, so renumbering or reordering Methods changes
// what is sent to the service.
std::string MethodCode(Methods method) {
    return std::to_string(static_cast<int>(method));
}

// What the user reads when a request fails on our side; the reason goes to the log.
constexpr const char* kRequestNotSent = "The request could not be sent.";
// Serves two stages: a body without usable Data in RaiseAPI, and Data that does not decipher or
// parse in OnAPIResponse.
constexpr const char* kReplyUnreadable = "The service's reply could not be read.";
// This text and the next separate the two request limits, time and size; RaiseAPI picks between
// them with timedOut().
constexpr const char* kNoAnswer = "The service did not answer.";
constexpr const char* kReplyTooLarge = "The service's reply was too large.";
constexpr const char* kReplyEmpty = "The service sent an empty reply.";

// Why a reply body that should be {"Data":"<cipher>"} cannot be used, for the log.
template <class R>
std::string WhyUnreadable(const engine::HttpRequest& request, const R& reply) {
    // The branches run from the least to the most that was received. The last one means the JSON
    // parsed but held no Data, so there is no parse error to quote.
    std::string why;
    if (request.text().empty())
        why = "an empty body";
    else if (!reply)
        why = "not the expected JSON: " + reply.Error();
    else
        why = "no Data text";
    // An HTTP error status often explains a body that is not the expected JSON, so it is added to
    // whichever reason was found.
    if (request.result() == engine::HttpRequest::Result::ProtocolError) why += " (" + request.error() + ")";
    return why;
}

// Only the log gets the technical reason; the caller puts one of the fixed texts above into the
// reply that the user may see.
void LogUnusable(const std::string& method, const std::string& why) {
    Log::Error("Response API :: " + method + " unusable: " + why);
}

}  // namespace

// -- lifecycle -------------------------------------------------------------------------------

void SignalRConnection::SetHubClientFactory(HubClientFactory factory) {
    // Read at activation only, so a client that is already built stays in use until the next
    // OnEnable.
    Factory() = std::move(factory);
}

// Written by hand because the hub client is held by a unique_ptr and cannot be copied. Callbacks,
// timer ids and subscriptions start empty, as they belong to the original's connection, while
// offline mode is carried over. A new field is copied only if it is listed here.
SignalRConnection::SignalRConnection(const SignalRConnection& other)
    : Component(other),
      BrandName(other.BrandName),
      serverAddress(other.serverAddress),
      IsAllowHttp(other.IsAllowHttp),
      BaseURL(other.BaseURL),
      API(other.API),
      GameServer(other.GameServer),
      m_isOfflineMode(other.m_isOfflineMode) {}

SignalRConnection::~SignalRConnection() = default;

void SignalRConnection::OnEnable() {
    // Encryption reads its keys from Constant, not from the fields, so a key assigned to a field
    // later has no effect on requests until the component is activated again.
    Constant::BaseURL = Trimmed(BaseURL);
    Constant::APIKey = Trimmed(API);
    Constant::GameServerKey = Trimmed(GameServer);
    Constant::BrandName = Trimmed(BrandName);

    // The engine's HTTP client never caches, so there is no response cache to switch off.
    std::string address = (IsAllowHttp ? "http://" : "") + ServerAddress() + "//signalr";
    // The names come from the enum itself, so a hub added to Hubs is passed to the client without
    // a change here. The null pointer only selects the overload by its type.
    std::vector<std::string> hubs;
    for (const auto& hub : WireEnumMembers(static_cast<const Hubs*>(nullptr))) hubs.emplace_back(hub.name);
    const HubClientFactory& factory = Factory();
    // The client is created but not opened. Subscriptions and client methods are attached right
    // after it, so they are in place before Connect can open it.
    m_signalR = factory ? factory(address, hubs) : std::make_unique<HubConnectionClient>(address, hubs);
    Subscribe();
    RegisterClientMethods();
}

// Acts only when reachability changes, with m_isDisconnectToInternet remembering the last side
// seen. Without that flag each frame of an outage would start another repeating timer.
void SignalRConnection::Update() {
    if (m_isOfflineMode) return;
    const bool reachable =
        engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
    if (!reachable && !m_isDisconnectToInternet) {
        m_isDisconnectToInternet = true;
        m_internetToastTimer = InvokeRepeating([this] { InternetConnectionToast(); },
                                               kInternetToastFirstDelay, kInternetToastPeriod);
    } else if (reachable && m_isDisconnectToInternet) {
        m_isDisconnectToInternet = false;
        // Raised once per recovery. An outage that ends before the first toast delay of 0.5 has
        // passed therefore raises Connect with no Disconnect before it.
        InternetStateChange.Raise(InternetState::Connect);
        CancelInvoke(m_internetToastTimer);
        m_internetToastTimer = 0;
    }
}

// Ends the notifications but keeps the client object, so ConnectionState still reports its state
// until the next activation replaces it.
void SignalRConnection::OnDisable() {
    m_hubSubscriptions.Clear();
}

// -- properties ------------------------------------------------------------------------------

std::string SignalRConnection::ServerAddress() const {
    return Trimmed(serverAddress);
}

void SignalRConnection::SetServerAddress(std::string value) {
    serverAddress = std::move(value);
    // The address is a deployment setting and stays out of the log.
    Log::Info("ServerAddress::::changed");
}

void SignalRConnection::SetIsOfflineMode(bool value) {
    // Set before the close below: OnStateChanged returns early in offline mode, so this close does
    // not start the reconnect timer. For the same reason that method will not stop a running
    // timer, which has to be done here.
    m_isOfflineMode = value;
    if (!value) return;
    // A retry already under way would undo the offline mode at its next step.
    StopReconnectTimer();
    // The qualified name bypasses a subclass's override. The empty callback replaces one that may
    // still be waiting from an earlier Disconnect.
    SignalRConnection::Disconnect([] {});
}

// Before the first activation there is no client to ask, and Initial stands for that case.
ConnectionStates SignalRConnection::ConnectionState() const {
    return m_signalR ? m_signalR->State() : ConnectionStates::Initial;
}

// -- connection ------------------------------------------------------------------------------

void SignalRConnection::Connect(Callback OnConnected, FailureCallback OnFailedToConnect) {
    m_onConnected = std::move(OnConnected);
    m_onFailedToConnect = std::move(OnFailedToConnect);
    if (serverAddress.empty()) {
        // The callback leaves its slot before it runs, so it may itself call Connect and store new
        // callbacks without having them cleared afterwards.
        FailureCallback failure = std::exchange(m_onFailedToConnect, nullptr);
        if (failure) failure(std::string(NetworkConstent::ERROR_SERVER_ADDRESS_NOT_FOUND));
        return;
    }
    // With an address but no client yet, nothing is opened and the callbacks stay in their slots.
    if (!m_signalR) return;
    if (ConnectionState() != ConnectionStates::Connected) {
        m_signalR->Open();
    } else if (Callback connected = std::exchange(m_onConnected, nullptr)) {
        // Consumed as it runs: left in its slot, a later resume would answer it again.
        connected();
    }
}

// Picks the way back to a usable connection from the current state. The callback runs inside this
// call only when the state is Connected; otherwise it waits in m_onConnected for OnConnected or
// OnReconnected to take it.
void SignalRConnection::IsAlive(Callback OnConnected, FailureCallback OnFailedToConnect) {
    m_onConnected = std::move(OnConnected);
    m_onFailedToConnect = std::move(OnFailedToConnect);
    switch (ConnectionState()) {
        case ConnectionStates::Connected: {
            Callback connected = std::exchange(m_onConnected, nullptr);
            if (connected) connected();
            break;
        }
        case ConnectionStates::Closed:
            // Connect takes its parameters by value, so it receives copies and can write them back
            // to the same two slots.
            Connect(m_onConnected, m_onFailedToConnect);
            break;
        // Covers the states that are neither open nor closed, including Initial when no client
        // exists; in that case nothing is started.
        default:
            if (m_signalR) m_signalR->Reconnect();
            break;
    }
}

void SignalRConnection::Disconnect(Callback OnDisconnected) {
    m_onDisconnected = std::move(OnDisconnected);
    // A closed connection will not report another close, so the callback has to run here. In other
    // states it waits for OnClosed.
    if (ConnectionState() != ConnectionStates::Closed) {
        if (m_signalR) m_signalR->Close();
    } else if (Callback disconnected = std::exchange(m_onDisconnected, nullptr)) {
        // Consumed as it runs: left in its slot, a later close would answer it again.
        disconnected();
    }
}

// -- notifications ---------------------------------------------------------------------------

void SignalRConnection::OnConnected(HubClient&) {
    // Emptied before the call, so a callback that starts a new Connect or IsAlive keeps what it
    // stored.
    Callback connected = std::exchange(m_onConnected, nullptr);
    if (connected) connected();
    // Changes after the callback, so IsDisconnected() still gives its earlier value while the
    // callback runs.
    m_isDisconnected = false;
}

void SignalRConnection::OnClosed(HubClient&) {
    // Set before the callback, which therefore already sees IsDisconnected() as true. This step
    // runs for requested and unexpected closes alike.
    m_isDisconnected = true;
    Callback disconnected = std::exchange(m_onDisconnected, nullptr);
    if (disconnected) disconnected();
}

// An error by itself changes no state and answers no callback; reopening depends on the change to
// Closed, handled in OnStateChanged.
void SignalRConnection::OnError(HubClient&, const std::string&) {}

void SignalRConnection::OnReconnecting(HubClient&) {
    Log::Error("SignalRConnection::OnReconnecting is not implemented: a subclass provides it");
}

// Reached in two ways: from the client when it resumes by itself, and from the callback that
// OnCloseReconnect passes to Connect. In the second case OnConnected has already emptied the slot
// to run that callback.
void SignalRConnection::OnReconnected(HubClient&) {
    ReconnectedToServer.Raise();
    // A connection that resumes by itself reports no "connected", so a caller of IsAlive who
    // waited through the reconnection is answered here.
    Callback connected = std::exchange(m_onConnected, nullptr);
    if (connected) connected();
}

void SignalRConnection::OnStateChanged(HubClient& connection, ConnectionStates oldState,
                                       ConnectionStates newState) {
    if (m_isOfflineMode) return;
    ConnectionStateChanged.Raise(connection, oldState, newState);
    // Stopping first on each change keeps at most one reconnect timer alive. A move to Closed then
    // starts a fresh one, and any other state leaves none running.
    StopReconnectTimer();
    if (newState == ConnectionStates::Closed) {
        m_reconnectTimer =
            InvokeRepeating([this] { OnCloseReconnect(); }, kReconnectFirstDelay, kReconnectPeriod);
    }
}

void SignalRConnection::OnUserConnected(LobbyInfo) {}

void SignalRConnection::OnConnectUserFailed(LobbyInfo) {}

void SignalRConnection::OnRoomJoined(RoomInfo) {
    Log::Error("SignalRConnection::OnRoomJoined is not implemented: a subclass provides it");
}

void SignalRConnection::OnRoomJoinFailed(RoomInfo) {
    Log::Error("SignalRConnection::OnRoomJoinFailed is not implemented: a subclass provides it");
}

void SignalRConnection::OnSwitchRoom(RoomInfo) {
    Log::Error("SignalRConnection::OnSwitchRoom is not implemented: a subclass provides it");
}

void SignalRConnection::OnLeaveRoom(RoomInfo) {
    Log::Error("SignalRConnection::OnLeaveRoom is not implemented: a subclass provides it");
}

// -- hub requests ----------------------------------------------------------------------------

namespace {

// Serializes, logs under `logPrefix` when there is one, enciphers under the game-server key and
// calls `hubMethod` with the cipher text as its one argument.
template <class T>
void SendRecord(HubClient* client, std::string_view hubMethod, const T& record, std::string_view logPrefix) {
    // The full JSON is what gets enciphered; masking applies only to the copy written to the log.
    // An empty prefix means no log entry, which is how RaiseEvent sends its envelopes.
    const std::string json = wire::Serialize(record);
    if (!logPrefix.empty()) Log::Info(std::string(logPrefix) + "\n" + wire::MaskSecretMembers(json));
    auto cipher = Encrypt::ToEncrypt(json, Constant::GameServerKey.value_or(""));
    // The request ends with this log entry. The function returns nothing, so its callers are not
    // told that the request was not sent.
    if (!cipher) {
        Log::Error(std::string(hubMethod) + ": the request could not be enciphered: " + cipher.Error());
        return;
    }
    // Before the first activation there is no client, and the request is dropped at this point.
    if (client) client->Send(EventHubName(), std::string(hubMethod), {engine::HubValue::String(*cipher)});
}

// JoinOrCreateRoom and JoinRandomRoom call the same hub method with the same fields, so the Method
// code is the only thing that tells the two requests apart.
RoomRequest JoinRequest(const std::string& lobbyName, const std::string& roomName,
                        const std::string& pluginName, const std::optional<RoomOptions>& roomOptions,
                        bool IsPublicRoom, Methods method) {
    RoomRequest request;
    request[NetworkConstent::Lobby] = lobbyName;
    request[NetworkConstent::RoomName] = roomName;
    request[NetworkConstent::PluginName] = pluginName;
    // The map holds text values only, so the flag is sent as a word, with a capital first letter.
    request[NetworkConstent::IsPublicRoom] = IsPublicRoom ? "True" : "False";
    // The options become a JSON text stored as one value. When the whole request is serialized,
    // that text is a string inside the outer JSON, not a nested object.
    request[NetworkConstent::RoomOption] = wire::Serialize(roomOptions);
    request[NetworkConstent::Method] = MethodCode(method);
    return request;
}

// An absent id is stored as a null value under its key instead of being left out. The keys added
// by callers follow these two, because the map keeps insertion order.
RoomRequest RoomIds(const std::optional<std::string>& LobbyId, const std::optional<std::string>& RoomId) {
    RoomRequest request;
    request[NetworkConstent::LobbyId] = LobbyId;
    request[NetworkConstent::RoomId] = RoomId;
    return request;
}

}  // namespace

// The parameters are taken by value so their contents can be moved into the envelope. Only the two
// ids of the room are used.
void SignalRConnection::RaiseEvent(RoomInfo roomInfo, std::string method, wire::JsonValue data,
                                   int ActionCode, RequestType requestType) {
    BaseDataModel request;
    request.Type = requestType;
    request.RoomId = std::move(roomInfo.RoomId);
    request.LobbyId = std::move(roomInfo.LobbyId);
    request.Method = std::move(method);
    request.Data = std::move(data);
    request.ActionCode = ActionCode;
    SendRecord(m_signalR.get(), NetworkConstent::OnRequestEvent, request, {});
}

void SignalRConnection::PublicBrodcast(const RoomInfo& roomInfo, const std::string& method,
                                       const wire::JsonValue& data) {
    // Broadcasts have their own record type and hub method, and no request type or action code is
    // set on them.
    BroadcastDataModel broadcast;
    broadcast.RoomId = roomInfo.RoomId;
    broadcast.LobbyId = roomInfo.LobbyId;
    broadcast.Method = method;
    broadcast.Data = data;
    SendRecord(m_signalR.get(), NetworkConstent::PublicBroadcast, broadcast, "PublicBrodcast:::");
}

void SignalRConnection::ConnectUser(const Actor& actor) {
    SendRecord(m_signalR.get(), NetworkConstent::ConnectUser, actor, "ConnectUser:::");
}

void SignalRConnection::JoinOrCreateRoom(const std::string& lobbyName, const std::string& roomName,
                                         const std::string& pluginName,
                                         const std::optional<RoomOptions>& roomOptions, bool IsPublicRoom) {
    SendRecord(
        m_signalR.get(), NetworkConstent::JoinRoom,
        JoinRequest(lobbyName, roomName, pluginName, roomOptions, IsPublicRoom, Methods::JoinOrCreateRoom),
        "JoinOrCreateRoom:::");
}

void SignalRConnection::JoinRandomRoom(const std::string& lobbyName, const std::string& roomName,
                                       const std::string& pluginName,
                                       const std::optional<RoomOptions>& roomOptions, bool IsPublicRoom) {
    SendRecord(
        m_signalR.get(), NetworkConstent::JoinRoom,
        JoinRequest(lobbyName, roomName, pluginName, roomOptions, IsPublicRoom, Methods::JoinRandomRoom),
        "JoinRandomRoom:::");
}

void SignalRConnection::JoinRoom(const std::optional<std::string>& RoomId,
                                 const std::optional<std::string>& LobbyId,
                                 const std::optional<RoomOptions>& roomOptions) {
    // This method takes RoomId first while RoomIds takes LobbyId first. Both have the same type,
    // so the compiler would accept them swapped.
    RoomRequest request = RoomIds(LobbyId, RoomId);
    request[NetworkConstent::RoomOption] = wire::Serialize(roomOptions);
    request[NetworkConstent::Method] = MethodCode(Methods::JoinRoom);
    SendRecord(m_signalR.get(), NetworkConstent::JoinRoom, request, "JoinRoom:::");
}

void SignalRConnection::ReJoinRoom(const std::optional<std::string>& LobbyId,
                                   const std::optional<std::string>& RoomId) {
    RoomRequest request = RoomIds(LobbyId, RoomId);
    request[NetworkConstent::Method] = MethodCode(Methods::ReJoinRoom);
    SendRecord(m_signalR.get(), NetworkConstent::RejoinRoom, request, "ReJoinRoom:::");
}

void SignalRConnection::SwitchRoom(const std::optional<std::string>& LobbyId,
                                   const std::optional<std::string>& RoomId) {
    RoomRequest request = RoomIds(LobbyId, RoomId);
    request[NetworkConstent::Method] = MethodCode(Methods::SwitchRoom);
    // Goes to the same hub method as a join, with the Method code marking it as a switch.
    // ReJoinRoom, by contrast, has a hub method of its own.
    SendRecord(m_signalR.get(), NetworkConstent::JoinRoom, request, "SwitchRoom:::");
}

void SignalRConnection::LeaveRoom(const std::optional<std::string>& LobbyId,
                                  const std::optional<std::string>& RoomId) {
    SendRecord(m_signalR.get(), NetworkConstent::LeaveRoom, RoomIds(LobbyId, RoomId), "LeaveRoom:::");
}

// -- API transport ---------------------------------------------------------------------------

engine::Routine SignalRConnection::RaiseAPI(std::string method, wire::JsonValue data,
                                            std::optional<std::string> ApiUrl, int ActionCode,
                                            wire::ValueReading replyData) {
    // The parameters of this coroutine are values, not references, because they must outlive the
    // caller's expression while the routine is suspended at co_await.
    const std::string url = ApiUrl && !ApiUrl->empty() ? *ApiUrl : BaseURL;
    BaseDataModel request;
    request.Data = std::move(data);
    request.Method = method;
    request.ActionCode = ActionCode;
    // API envelopes use the API key; the game-server key is for hub traffic. OnAPIResponse must
    // decipher with this same key.
    auto cipher = Encrypt::ToEncrypt(wire::Serialize(request), Constant::APIKey.value_or(""));
    if (!cipher) {
        Log::Error("Request API :: " + method + " not sent: it could not be enciphered: " + cipher.Error());
        // A request that was never posted still raises a reply, so a screen waiting on
        // EventResponse is not left without an answer.
        OnAPIResponse(method, std::nullopt, false, kRequestNotSent);
        co_return;
    }
    engine::WWWForm form;
    form.AddField(std::string(NetworkConstent::Data), std::move(*cipher));
    std::shared_ptr<engine::HttpRequest> www = engine::HttpRequest::Post(url, form);
    // Both limits have to be set before the request is sent.
    www->SetTimeout(RequestTimeout);
    www->SetMaxBodyBytes(MaxReplyBytes);
    co_await www->SendWebRequest();

    // Tested before the general connection error, so a request stopped by one of the two limits
    // gets a fixed text for the user instead of the HTTP client's own message.
    if (www->limitReached() != engine::HttpRequest::Limit::None) {
        Log::Error("Error While Sending: " + www->error());
        OnAPIResponse(method, std::nullopt, false, www->timedOut() ? kNoAnswer : kReplyTooLarge);
        co_return;
    }
    if (www->result() == engine::HttpRequest::Result::ConnectionError) {
        Log::Error("Error While Sending: " + www->error());
        OnAPIResponse(method, std::nullopt, false, www->error());
        co_return;
    }
    // An HTTP error status is no failure of its own: its body is read like any other.
    auto reply = wire::Deserialize<ApiDataModel>(www->text());
    // Two failures meet here: a body that does not parse, and one that parses but has no Data. The
    // user's text depends only on whether the body was empty.
    if (!reply || !reply->Data) {
        LogUnusable(method, WhyUnreadable(*www, reply));
        OnAPIResponse(method, std::nullopt, false, www->text().empty() ? kReplyEmpty : kReplyUnreadable);
        co_return;
    }
    // Status true means only that cipher text arrived; OnAPIResponse can still turn it into a
    // failure.
    OnAPIResponse(method, reply->Data, true, std::nullopt, replyData);
}

void SignalRConnection::OnAPIResponse(const std::string& method, const std::optional<std::string>& content,
                                      bool Status, const std::optional<std::string>& Message,
                                      const wire::ValueReading& replyData) {
    BaseDataModel response;
    // Filled first so that a failure names its request. A failed reply carries just Method,
    // Message and Type, while on success the received envelope replaces the whole record, Method
    // included.
    response.Method = method;
    if (Status) {
        auto plain = Encrypt::ToDecrypt(content.value_or(""), Constant::APIKey.value_or(""));
        if (!plain) {
            LogUnusable(method, "it could not be deciphered: " + plain.Error());
            response.Message = kReplyUnreadable;
        } else if (auto envelope = wire::Deserialize<BaseDataModel>(std::move(*plain), replyData)) {
            response = std::move(*envelope);
        } else {
            LogUnusable(method, "it is not an envelope: " + envelope.Error());
            response.Message = kReplyUnreadable;
        }
    } else {
        response.Message = Message;
    }
    // Set last because a received envelope overwrites the record. Hub replies share the same
    // event, and subscribers tell the two apart by Type.
    response.Type = RequestType::API;
    EventResponse.Raise(response);
}

// -- receive steps ---------------------------------------------------------------------------

namespace {

// The plain text of a push's one enciphered argument; nothing (logged) when there is none.
std::optional<std::string> Decipher(const engine::HubMethodCall& call) {
    // Checked before front(), which is undefined on an empty list. Arguments after the first are
    // ignored.
    if (call.Arguments.empty()) {
        Log::Error(call.Method + ": a push without its argument was dropped");
        return std::nullopt;
    }
    auto plain = Encrypt::ToDecrypt(call.Arguments.front().AsString(), Constant::GameServerKey.value_or(""));
    if (!plain) {
        Log::Error(call.Method + ": a push that does not decipher was dropped: " + plain.Error());
        return std::nullopt;
    }
    // Dereferencing the result gives an lvalue, so without the move the text would be copied into
    // the optional.
    return std::move(*plain);
}

// Kept apart from Decipher so that OnLeaveRoom can log the plain text between the two steps.
template <class T>
std::optional<T> Parse(const engine::HubMethodCall& call, std::string plain) {
    auto record = wire::Deserialize<T>(std::move(plain));
    if (!record) {
        Log::Error(call.Method + ": a push that is not a " +
                   std::string(WireName(static_cast<const T*>(nullptr))) + " was dropped: " + record.Error());
        return std::nullopt;
    }
    return std::move(*record);
}

// Gives nothing if either step failed. The reason is already logged by then, so receive steps skip
// a bad push without further handling.
template <class T>
std::optional<T> Read(const engine::HubMethodCall& call) {
    auto plain = Decipher(call);
    if (!plain) return std::nullopt;
    return Parse<T>(call, std::move(*plain));
}

}  // namespace

void SignalRConnection::RegisterClientMethods() {
    const std::string hub = EventHubName();
    // The parameter type of `step` matters: OnRoomJoined and several others are overloaded, and
    // this signature selects the receive step, not the virtual one that takes a record. The stored
    // handler copies `this` and `step`, so it does not depend on the locals captured by reference
    // here.
    auto on = [&](std::string_view method, void (SignalRConnection::*step)(const engine::HubMethodCall&)) {
        // The client belongs to this component, so it never calls a handler after it is gone.
        m_signalR->On(hub, method, [this, step](const engine::HubMethodCall& call) { (this->*step)(call); });
    };
    // The strings are the names the service calls and need not match the member beside them:
    // "OnPublicBroadcast" leads to OnBroadcastResponse.
    on("EventResponse", &SignalRConnection::OnEventResponse);
    on("OnPublicBroadcast", &SignalRConnection::OnBroadcastResponse);
    on("OnRoomJoined", &SignalRConnection::OnRoomJoined);
    on("OnRoomJoinFailed", &SignalRConnection::OnRoomJoinFailed);
    on("OnLeaveRoom", &SignalRConnection::OnLeaveRoom);
    on("OnSwitchRoom", &SignalRConnection::OnSwitchRoom);
    on("OnConnectUser", &SignalRConnection::OnConnectUser);
    on("OnConnectUserFailed", &SignalRConnection::OnConnectUserFailed);
}

void SignalRConnection::OnEventResponse(const engine::HubMethodCall& call) {
    // Unlike an API reply, the envelope keeps the Type the service gave it.
    if (auto response = Read<BaseDataModel>(call)) EventResponse.Raise(*response);
}

void SignalRConnection::OnBroadcastResponse(const engine::HubMethodCall& call) {
    if (auto broadcast = Read<BroadcastDataModel>(call)) BrodcastResponse.Raise(*broadcast);
}

void SignalRConnection::OnConnectUser(const engine::HubMethodCall& call) {
    // Runs a virtual step, so a subclass's override receives the record.
    if (auto info = Read<LobbyInfo>(call)) OnUserConnected(std::move(*info));
}

void SignalRConnection::OnConnectUserFailed(const engine::HubMethodCall& call) {
    // Not a recursion: the LobbyInfo argument selects the virtual overload of the same name.
    if (auto info = Read<LobbyInfo>(call)) OnConnectUserFailed(std::move(*info));
}

void SignalRConnection::OnRoomJoined(const engine::HubMethodCall& call) {
    if (auto info = Read<RoomInfo>(call)) OnRoomJoined(std::move(*info));
}

void SignalRConnection::OnRoomJoinFailed(const engine::HubMethodCall& call) {
    if (auto info = Read<RoomInfo>(call)) OnRoomJoinFailed(std::move(*info));
}

void SignalRConnection::OnSwitchRoom(const engine::HubMethodCall& call) {
    if (auto info = Read<RoomInfo>(call)) OnSwitchRoom(std::move(*info));
}

// Does the work of Read in two steps, because the text has to be logged before it is moved into
// the parser.
void SignalRConnection::OnLeaveRoom(const engine::HubMethodCall& call) {
    auto plain = Decipher(call);
    if (!plain) return;
    Log::Info("OnLeaveRoom:::\n" + *plain);
    if (auto info = Parse<RoomInfo>(call, std::move(*plain))) OnLeaveRoom(std::move(*info));
}

// -- timers ----------------------------------------------------------------------------------

void SignalRConnection::OnCloseReconnect() {
    // Without a network this tick does nothing, but the timer keeps running, so the first tick
    // after Update clears the flag tries again.
    if (m_isDisconnectToInternet) return;
    Log::Info("###############################OnCloseReconnect");
    // Callbacks left from an attempt that never connected are dropped, so they do not run when
    // this retry succeeds.
    m_onConnected = nullptr;
    m_onFailedToConnect = nullptr;
    // The timer runs only while the connection is closed, so the disconnect callback runs at
    // once and the open follows.
    SignalRConnection::Disconnect([this] {
        // Opening ends in OnConnected, which runs this callback; the virtual OnReconnected then
        // treats the fresh connection like one that resumed by itself, and a subclass's override
        // takes part.
        Connect(
            [this] {
                if (m_signalR) OnReconnected(*m_signalR);
            },
            nullptr);
    });
}

void SignalRConnection::InternetConnectionToast() {
    InternetStateChange.Raise(InternetState::Disconnect);
}

// Zero means that no timer is running. Resetting the id makes a second call harmless and stops a
// stale id from being cancelled later.
void SignalRConnection::StopReconnectTimer() {
    if (m_reconnectTimer == 0) return;
    CancelInvoke(m_reconnectTimer);
    m_reconnectTimer = 0;
}

// -- subscriptions ---------------------------------------------------------------------------

void SignalRConnection::Subscribe() {
    // Dropping the old set first keeps a repeated activation from piling up subscriptions.
    m_hubSubscriptions.Clear();
    // These pointers name virtual members, so each notification reaches the subclass's override
    // where there is one.
    m_hubSubscriptions += m_signalR->OnConnected.Subscribe({this, &SignalRConnection::OnConnected});
    m_hubSubscriptions += m_signalR->OnClosed.Subscribe({this, &SignalRConnection::OnClosed});
    m_hubSubscriptions += m_signalR->OnError.Subscribe({this, &SignalRConnection::OnError});
    m_hubSubscriptions += m_signalR->OnReconnecting.Subscribe({this, &SignalRConnection::OnReconnecting});
    m_hubSubscriptions += m_signalR->OnReconnected.Subscribe({this, &SignalRConnection::OnReconnected});
    m_hubSubscriptions += m_signalR->OnStateChanged.Subscribe({this, &SignalRConnection::OnStateChanged});
}
