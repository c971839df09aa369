/*
 * Puts the app's loader, toasts, dialogs and reply callbacks around SignalRConnection, which does
 * the connecting and sending. Events, broadcasts and room requests wait in WhenAlive or IsAlive
 * for the connection, while API requests start as coroutines directly. Incoming envelopes are
 * routed by type to a handler slot, with room events checked against m_activeRoom. That room is
 * set by join and switch replies, cleared by leave and failed-join replies, and read by requests
 * that name no room. User and room requests keep one callback slot per outcome, so a new request
 * replaces the callback of an earlier one.
 */
#include "net/ServerManager.h"

#include <utility>

#include "common/Colors.h"
#include "common/Extensions.h"
#include "engine/core/Log.h"
#include "engine/device/Screen.h"
#include "net/DeviceManager.h"
#include "net/wire/Json.h"
#include "shell/ApplicationManager.h"

using engine::ConnectionStates;
using engine::Log;
using Orvel::Library::Colors;
using Orvel::Library::Extensions::Colored;

engine::WeakRef<ServerManager> ServerManager::Instance;

namespace {

constexpr const char* kConnecting = "Connecting";
// Every user is placed in this one lobby, whatever the service answers or the brand is.
constexpr const char* kLobbyId = "Brivane";

ApplicationManager* App() {
    return ApplicationManager::Instance.Get();
}

void ShowLoader(const std::string& message) {
    if (auto* app = App()) app->ShowLoader(message);
}

void HideLoader() {
    if (auto* app = App()) app->HideLoader();
}

void ShowToast(const std::string& message) {
    if (auto* app = App()) app->ShowToast(message, true);
}

// Calls a single-slot callback through a copy, so the callback may replace its own slot.
template <class F, class... Args>
void Fire(const F& slot, Args&&... args) {
    // An empty slot is skipped, so callers may leave a callback out and DetachEvent may clear one.
    if (!slot) return;
    F callback = slot;
    callback(std::forward<Args>(args)...);
}

std::string RoomLog(std::string_view request, const RoomInfo& room) {
    return std::string(request) + "::::LobbyId:::" + room.LobbyId.value_or("") +
           ":::RoomId:::" + room.RoomId.value_or("");
}

}  // namespace

// -- lifecycle -------------------------------------------------------------------------------

void ServerManager::Awake() {
    Instance = this;
    DontDestroyOnLoad(gameObject());
}

void ServerManager::OnEnable() {
    SignalRConnection::OnEnable();
    // These three are held in m_subscriptions so that OnDisable can drop them; enabling the
    // component again then leaves one subscription of each, and no envelope is handled twice.
    m_subscriptions += InternetStateChange.Subscribe({this, &ServerManager::OnInternetStateChange});
    m_subscriptions += EventResponse.Subscribe({this, &ServerManager::OnEventResponse});
    m_subscriptions += BrodcastResponse.Subscribe({this, &ServerManager::OnBrodcastResponse});
}

void ServerManager::Start() {
    engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
}

// The connection's own subscriptions stay: the manager lives for the whole run.
void ServerManager::OnDisable() {
    m_subscriptions.Clear();
}

// -- connection ------------------------------------------------------------------------------

void ServerManager::Connect(Callback OnConnected, FailureCallback OnFailedToConnect) {
    // When already connected, the base class takes the callbacks directly, with no loader and no
    // internet check.
    if (ConnectionState() == ConnectionStates::Connected) {
        SignalRConnection::Connect(std::move(OnConnected), std::move(OnFailedToConnect));
        return;
    }
    // The server address is a deployment setting and stays out of the log.
    Log::Info(Colored("ServerManager:::Connect", Colors::green));
    if (ApplicationManager::GetInternetStatus()) {
        ShowLoader(kConnecting);
        SignalRConnection::Connect(std::move(OnConnected), std::move(OnFailedToConnect));
        return;
    }
    auto* app = App();
    if (!app) return;
    // The dialog may outlive this manager, hence the weak reference. Its button runs Connect again
    // from the top with copies of both callbacks, so a device that is still offline gets the
    // dialog again.
    engine::WeakRef<ServerManager> self(this);
    app->ShowActionDialog(
        "Tips", "Internet Connection Error", false, false, true, "Reconnect",
        [self, OnConnected, OnFailedToConnect] {
            if (ServerManager* manager = self.Get()) manager->Connect(OnConnected, OnFailedToConnect);
        },
        false, "Text", nullptr);
}

void ServerManager::Disconnect(Callback OnDisconnected) {
    Log::Info("Raise a request for Disconnect to server");
    SignalRConnection::Disconnect(std::move(OnDisconnected));
}

void ServerManager::ConnectUser(const std::string& UserId, Callback OnUserConnect,
                                Callback OnUserConnectToFailed) {
    Log::Info(Colored("ServerManager:::ConnectUser::" + UserId, Colors::blue));
    // Stored before the request goes out, because the answer comes back separately through
    // OnUserConnected or OnConnectUserFailed, which fire these slots.
    m_onUserConnect = std::move(OnUserConnect);
    m_onUserConnectToFailed = std::move(OnUserConnectToFailed);
    Actor actor;
    actor.UserId = UserId;
    // The address is null in the record when there is no DeviceManager or its lookup has not
    // succeeded yet; connecting the user does not wait for it.
    if (DeviceManager* lookup = DeviceManager::Instance.Get()) actor.IpAddress = lookup->IpAddress();
    actor.DeviceId = ApplicationManager::GetDeviceId();
    actor.Lat = ApplicationManager::GetLocation().latitude;
    actor.Long = ApplicationManager::GetLocation().longitude;
    SignalRConnection::ConnectUser(actor);
}

// -- requests --------------------------------------------------------------------------------

void ServerManager::RaiseAPI(const std::string& method, const wire::JsonValue& data,
                             const std::optional<std::string>& ApiUrl, int ActionCode,
                             const wire::ValueReading& replyData) {
    StartCoroutine(SignalRConnection::RaiseAPI(method, data, ApiUrl, ActionCode, replyData));
}

void ServerManager::RaiseAPI(const std::string& method, const wire::OrderedMap<std::string>& data,
                             const std::optional<std::string>& ApiUrl, int ActionCode,
                             const wire::ValueReading& replyData) {
    RaiseAPI(method, wire::ToJsonValue(data), ApiUrl, ActionCode, replyData);
}

void ServerManager::RaiseEvent(const std::string& method, const wire::JsonValue& data, int actionCode,
                               RequestType requestType) {
    // The arguments are copied because the send may run after this method has returned. The room
    // is not: m_activeRoom is read at sending time, so an event raised in one room but held back
    // until another is joined goes to the second.
    WhenAlive([this, method, data, actionCode, requestType] {
        SignalRConnection::RaiseEvent(m_activeRoom, method, data, actionCode, requestType);
    });
}

void ServerManager::RaiseEvent(const RoomInfo& roomInfo, const std::string& method,
                               const wire::JsonValue& data, RequestType requestType) {
    // Here the room is the caller's and is copied with the request, so a later change of
    // m_activeRoom has no effect on it. The action code is 0.
    WhenAlive([this, roomInfo, method, data, requestType] {
        SignalRConnection::RaiseEvent(roomInfo, method, data, 0, requestType);
    });
}

void ServerManager::PublicBrodcast(const std::string& method, const wire::JsonValue& data) {
    WhenAlive([this, method, data] { SignalRConnection::PublicBrodcast(m_activeRoom, method, data); });
}

void ServerManager::LeaveRoom(const std::optional<std::string>& LobbyId,
                              const std::optional<std::string>& RoomId, RoomCallback OnLeaveRoomResponse) {
    Log::Info(RoomLog("Raise a Leave Request", RoomInfo{std::nullopt, LobbyId, RoomId}));
    m_onLeaveRoomResponse = std::move(OnLeaveRoomResponse);
    WhenAlive([this, LobbyId, RoomId] { SignalRConnection::LeaveRoom(LobbyId, RoomId); });
}

void ServerManager::LeaveRoom(RoomCallback OnLeaveRoomResponse) {
    Log::Info(RoomLog("Raise a Leave Request", m_activeRoom));
    m_onLeaveRoomResponse = std::move(OnLeaveRoomResponse);
    // The active room as it is when the request goes out.
    WhenAlive([this] { SignalRConnection::LeaveRoom(m_activeRoom.LobbyId, m_activeRoom.RoomId); });
}

void ServerManager::SwitchRoom(RoomCallback OnSwitchRoomResponse) {
    Log::Info(RoomLog("Raise a SwitchRoom Request", m_activeRoom));
    m_onSwitchRoomResponse = std::move(OnSwitchRoomResponse);
    WhenAlive([this] { SignalRConnection::SwitchRoom(m_activeRoom.LobbyId, m_activeRoom.RoomId); });
}

void ServerManager::ReJoinRoom(const RoomInfo& roomInfo, RoomCallback OnJoinedRoom,
                               RoomCallback OnJoinedRoomFailed) {
    m_onJoinedRoom = std::move(OnJoinedRoom);
    m_onJoinedRoomFailed = std::move(OnJoinedRoomFailed);
    // IsAlive is used directly because a failed connection must reach the caller here. The failure
    // callback then gets no RoomInfo, whereas OnRoomJoinFailed passes the one from the reply, so
    // the two cases can be told apart.
    IsAlive(
        [this, roomInfo] {
            ShowLoader("Synchronizing Game");
            SignalRConnection::ReJoinRoom(roomInfo.LobbyId, roomInfo.RoomId);
        },
        [this](const std::string&) {
            Log::Info("Failed to connect server");
            Fire(m_onJoinedRoomFailed, std::nullopt);
        });
}

void ServerManager::WhenAlive(Callback send) {
    // A failed connection ends in a log line; a request whose caller must hear of it uses IsAlive
    // itself, as ReJoinRoom does.
    IsAlive(std::move(send), [](const std::string&) { Log::Info("Failed to connect server"); });
}

// -- routing ---------------------------------------------------------------------------------

void ServerManager::DetachEvent() {
    // API and RPC replies still reach their handlers after this, and the callbacks of room
    // requests stay in place.
    m_eventResponse = nullptr;
    m_brodcastResponse = nullptr;
}

void ServerManager::OnEventResponse(const BaseDataModel& response) {
    Log::Info("OnEventResponse::::" + std::string(wire::EnumName(response.Type)) +
              "::::" + response.Method.value_or(""));
    switch (response.Type) {
        case RequestType::API:
            Fire(m_apiResponse, response);
            break;
        case RequestType::RPC:
            Fire(m_rpcResponse, response);
            break;
        // An event for another room stops here: with "12" as the active room, one marked "11" is
        // not passed on. Only the room id is compared, not the lobby.
        case RequestType::EVENT:
            // Two missing ids are equal: events without a room reach the app while it is in none.
            if (response.RoomId == m_activeRoom.RoomId) Fire(m_eventResponse, response);
            break;
    }
}

void ServerManager::OnBrodcastResponse(const BroadcastDataModel& response) {
    Fire(m_brodcastResponse, response);
}

void ServerManager::OnInternetStateChange(InternetState state) {
    if (state != InternetState::Disconnect) return;  // the next state change hides the loader
    ShowLoader(kConnecting);
    ShowToast("Internet Connection Error");
}

// -- connection notifications ----------------------------------------------------------------

void ServerManager::OnConnected(HubClient& connection) {
    HideLoader();
    Log::Info("OnConnected:::");
    SignalRConnection::OnConnected(connection);
}

void ServerManager::OnClosed(HubClient& connection) {
    Log::Info("OnDisconnected");
    if (!IsDisconnected()) ShowToast("Disconnected From Server");
    SignalRConnection::OnClosed(connection);
}

void ServerManager::OnError(HubClient& connection, const std::string& error) {
    SignalRConnection::OnError(connection, error);
    Log::Info("OnError: " + error);
}

// The base class is not called for this notification; the loader for a lost connection comes from
// OnStateChanged.
void ServerManager::OnReconnecting(HubClient&) {}

void ServerManager::OnReconnected(HubClient& connection) {
    Log::Info("Reconnected:::");
    SignalRConnection::OnReconnected(connection);
    HideLoader();
}

void ServerManager::OnStateChanged(HubClient& connection, ConnectionStates oldState,
                                   ConnectionStates newState) {
    SignalRConnection::OnStateChanged(connection, oldState, newState);
    Log::Info(std::string("State Changed ") + engine::ToString(oldState) + " -> " +
              engine::ToString(newState));
    HideLoader();
    if (newState == ConnectionStates::Connected) {
        HideLoader();
    } else {
        // Any state but Connected puts the loader back up, whichever state came before it.
        ShowLoader(kConnecting);
    }
}

// -- replies to user and room requests -------------------------------------------------------

void ServerManager::OnUserConnected(LobbyInfo info) {
    info.LobbyId = kLobbyId;
    Fire(m_onUserConnect);
    Log::Info("OnUserConnected:::::" + wire::Serialize(info));
}

void ServerManager::OnConnectUserFailed(LobbyInfo info) {
    Fire(m_onUserConnectToFailed);
    Log::Info("OnConnectUserFailed:::::" + wire::Serialize(info));
}

void ServerManager::OnRoomJoined(RoomInfo info) {
    Log::Info("OnRoomJoined::::\n" + wire::Serialize(info));
    // Set before the callback fires, so an event raised from the callback already goes to the new
    // room. The callback gets a copy, so a change of the active room from inside it does not alter
    // its argument.
    m_activeRoom = std::move(info);
    Fire(m_onJoinedRoom, std::optional<RoomInfo>(m_activeRoom));
}

void ServerManager::OnRoomJoinFailed(RoomInfo info) {
    // With both ids gone, OnEventResponse lets through only events that carry no room id. The
    // reply's own room goes to the failure callback.
    m_activeRoom.LobbyId.reset();
    m_activeRoom.RoomId.reset();
    Log::Info("OnRoomJoinFailed::::" + wire::Serialize(info));
    Fire(m_onJoinedRoomFailed, std::optional<RoomInfo>(std::move(info)));
}

void ServerManager::OnSwitchRoom(RoomInfo info) {
    Log::Info("OnSwitchRoom::::" + wire::Serialize(info));
    // Until this reply arrives the old room stays active and its events still get through.
    m_activeRoom = std::move(info);
    Fire(m_onSwitchRoomResponse, std::optional<RoomInfo>(m_activeRoom));
}

void ServerManager::OnLeaveRoom(RoomInfo info) {
    Log::Info("OnLeaveRoom::::" + wire::Serialize(info));
    // Cleared before the callback fires, so a callback that raises an event finds no active room;
    // its argument is the room from the reply, not the one just cleared.
    m_activeRoom.LobbyId.reset();
    m_activeRoom.RoomId.reset();
    Fire(m_onLeaveRoomResponse, std::optional<RoomInfo>(std::move(info)));
}
