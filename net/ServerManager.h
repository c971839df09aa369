#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "net/ApiTransport.h"
#include "net/SignalRConnection.h"
#include "net/wire/OrderedMap.h"

// The app's single entry to the service: the hub connection component with what screens need
// on top of it. It shows the "Connecting" loader, the connection toasts and the "Tips" dialog,
// makes sure the connection is alive before every hub request, keeps the active room, and
// routes every received envelope by its Type to one handler slot per kind (API, RPC, EVENT for
// the active room, broadcasts). Each slot and callback holds one function: attaching or
// passing a new one replaces the old.
//
//     ServerManager::Instance->AttachApi([this](const BaseDataModel& reply) { ApiResponse(reply); });
//     ServerManager::Instance->RaiseAPI("market-list", parameters, std::nullopt, 0);
class ServerManager : public SignalRConnection, public ApiTransport {
    ENGINE_COMPONENT(ServerManager)

public:
    using ResponseHandler = std::function<void(const BaseDataModel& response)>;
    using BroadcastHandler = std::function<void(const BroadcastDataModel& broadcast)>;
    // The room of the reply; none when a rejoin could not even be sent.
    using RoomCallback = std::function<void(const std::optional<RoomInfo>& info)>;

    // The newest manager created; reads null once it is destroyed.
    static engine::WeakRef<ServerManager> Instance;

    // Connection. Results arrive through the callbacks.
    void Connect(Callback OnConnected, FailureCallback OnFailedToConnect);
    void Disconnect(Callback OnDisconnected) override;
    // Sent at once: callers connect the user once the connection is up.
    void ConnectUser(const std::string& UserId, Callback OnUserConnect, Callback OnUserConnectToFailed);

    // Requests.
    // One API request (null or empty ApiUrl: the BaseURL setting); the reply comes back on
    // the API handler, its Data read as `replyData` says (SignalRConnection::RaiseAPI).
    void RaiseAPI(const std::string& method, const wire::JsonValue& data,
                  const std::optional<std::string>& ApiUrl, int ActionCode,
                  const wire::ValueReading& replyData = {});
    // The same for the parameters every API method of the app takes: text keys to text values.
    void RaiseAPI(const std::string& method, const wire::OrderedMap<std::string>& data,
                  const std::optional<std::string>& ApiUrl, int ActionCode,
                  const wire::ValueReading& replyData = {}) override;
    using SignalRConnection::RaiseEvent;
    // An event envelope for the active room.
    void RaiseEvent(const std::string& method, const wire::JsonValue& data, int actionCode,
                    RequestType requestType);
    // An event envelope for a given room, with ActionCode 0.
    void RaiseEvent(const RoomInfo& roomInfo, const std::string& method, const wire::JsonValue& data,
                    RequestType requestType);
    // A broadcast from the active room.
    void PublicBrodcast(const std::string& method, const wire::JsonValue& data);
    void LeaveRoom(const std::optional<std::string>& LobbyId, const std::optional<std::string>& RoomId,
                   RoomCallback OnLeaveRoomResponse);
    void LeaveRoom(RoomCallback OnLeaveRoomResponse);
    void SwitchRoom(RoomCallback OnSwitchRoomResponse);
    void ReJoinRoom(const RoomInfo& roomInfo, RoomCallback OnJoinedRoom, RoomCallback OnJoinedRoomFailed);

    // Handler registry. There is no detach for the API handler.
    void AttachApi(ResponseHandler handler) { m_apiResponse = std::move(handler); }
    void AttachRpc(ResponseHandler handler) { m_rpcResponse = std::move(handler); }
    void AttachEvent(ResponseHandler handler) { m_eventResponse = std::move(handler); }
    void AttachPublicBroadcast(BroadcastHandler handler) { m_brodcastResponse = std::move(handler); }
    void DetachRpc() { m_rpcResponse = nullptr; }
    // Broadcasts belong to the events of a room, so they stop too.
    void DetachEvent();
    void DetachPublicBrodcast() { m_brodcastResponse = nullptr; }

    // Routing of every envelope raised on EventResponse, and of broadcasts.
    void OnEventResponse(const BaseDataModel& response);
    void OnBrodcastResponse(const BroadcastDataModel& response);
    void OnInternetStateChange(InternetState state);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void OnConnected(HubClient& connection) override;
    void OnClosed(HubClient& connection) override;
    void OnError(HubClient& connection, const std::string& error) override;
    void OnReconnecting(HubClient& connection) override;
    void OnReconnected(HubClient& connection) override;
    void OnStateChanged(HubClient& connection, engine::ConnectionStates oldState,
                        engine::ConnectionStates newState) override;

    void OnUserConnected(LobbyInfo info) override;
    void OnConnectUserFailed(LobbyInfo info) override;
    void OnRoomJoined(RoomInfo info) override;
    void OnRoomJoinFailed(RoomInfo info) override;
    void OnSwitchRoom(RoomInfo info) override;
    void OnLeaveRoom(RoomInfo info) override;

private:
    // Sends through `send` once the connection is alive; "Failed to connect server" otherwise.
    void WhenAlive(Callback send);

    Callback m_onUserConnect;
    Callback m_onUserConnectToFailed;
    ResponseHandler m_rpcResponse;
    ResponseHandler m_eventResponse;
    BroadcastHandler m_brodcastResponse;
    ResponseHandler m_apiResponse;
    RoomCallback m_onJoinedRoom;
    RoomCallback m_onJoinedRoomFailed;
    RoomInfo m_activeRoom;
    RoomCallback m_onLeaveRoomResponse;
    RoomCallback m_onSwitchRoomResponse;
    engine::Subscriptions m_subscriptions;
};
