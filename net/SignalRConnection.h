#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "net/HubClient.h"
#include "net/wire/Actor.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/BroadcastDataModel.h"
#include "net/wire/InternetState.h"
#include "net/wire/JsonReader.h"
#include "net/wire/JsonValue.h"
#include "net/wire/LobbyInfo.h"
#include "net/wire/RequestType.h"
#include "net/wire/RoomInfo.h"
#include "net/wire/RoomOptions.h"

// The app's one link to the service: the HTTP API transport and the hub connection.
//
// Model: activation copies the deployment settings into Orvel::Library::Constant and builds a
// fresh, unopened hub connection for "http://" + ServerAddress + "//signalr" with the hub
// "Event". Connect opens it; the frame update watches the device's network; a close starts a
// timer that reopens the connection for as long as it stays closed. API requests are routines
// on this component; every reply, from the API or from the hub, is one BaseDataModel raised
// on EventResponse. Every hub message in both directions is enciphered under the game-server
// key. The virtual steps are where ServerManager adds its loaders, toasts and routing.
//
// Threading: everything runs on the frame thread, the hub client's notifications included.
// Single-slot callbacks: a later Connect, IsAlive or Disconnect replaces a callback that has
// not fired yet, and a callback leaves its slot as it runs, so each request is answered once.
//
//     connection->Connect([] { /* up */ }, [](const std::string& why) { /* no address */ });
//     manager->StartCoroutine(connection->RaiseAPI("market-list", data, std::nullopt, 0));
class SignalRConnection : public engine::Component {
    ENGINE_COMPONENT(SignalRConnection)

public:
    using Callback = std::function<void()>;
    using FailureCallback = std::function<void(const std::string& error)>;
    using HubClientFactory = std::function<std::unique_ptr<HubClient>(
        const std::string& uri, const std::vector<std::string>& hubNames)>;

    // Every API reply and every hub event reply.
    static inline engine::Event<const BaseDataModel&> EventResponse;
    static inline engine::Event<const BroadcastDataModel&> BrodcastResponse;
    static inline engine::Event<InternetState> InternetStateChange;
    // After the connection came back by itself or through the reconnect timer.
    static inline engine::Event<> ReconnectedToServer;
    static inline engine::Event<HubClient&, engine::ConnectionStates, engine::ConnectionStates>
        ConnectionStateChanged;

    // Which client activation builds; an empty factory means the engine's SignalR client.
    static void SetHubClientFactory(HubClientFactory factory);

    // Deployment settings, assigned by the scene builder before the component becomes active.
    // The two keys are secrets: never log or show them.
    std::string BrandName;
    std::string serverAddress;  // host[:port] of the hub server
    bool IsAllowHttp = true;
    std::string BaseURL;  // the API endpoint
    std::string API;
    std::string GameServer;
    // An API request ends after this many seconds, and a reply larger than this is refused.
    int RequestTimeout = 30;
    std::size_t MaxReplyBytes = 8 << 20;

    SignalRConnection() = default;
    // Copies the settings; the copy builds its own connection when it becomes active.
    SignalRConnection(const SignalRConnection& other);
    ~SignalRConnection() override;

    std::string ServerAddress() const;
    // The connection already built keeps its address until the next activation.
    void SetServerAddress(std::string value);
    bool IsOfflineMode() const { return m_isOfflineMode; }
    // Switching it on closes the connection and stops the retries; switching it off does not
    // reopen it.
    void SetIsOfflineMode(bool value);
    // Initial until the component has been active once.
    engine::ConnectionStates ConnectionState() const;
    bool IsDisconnected() const { return m_isDisconnected; }
    HubClient* Connection() const { return m_signalR.get(); }

    // Opens the connection, or reports at once that it is open. Without a server address the
    // failure callback gets "Invelid server address!" and nothing is opened.
    void Connect(Callback OnConnected, FailureCallback OnFailedToConnect);
    // Makes sure the connection is usable, then calls OnConnected.
    void IsAlive(Callback OnConnected, FailureCallback OnFailedToConnect);
    virtual void Disconnect(Callback OnDisconnected);

    // Hub requests. They assume a connected hub: a call the connection cannot carry is the hub
    // client's to drop. Answers come back as client-method calls.
    virtual void RaiseEvent(RoomInfo roomInfo, std::string method, wire::JsonValue data, int ActionCode,
                            RequestType requestType);
    void PublicBrodcast(const RoomInfo& roomInfo, const std::string& method, const wire::JsonValue& data);
    void ConnectUser(const Actor& actor);
    void JoinOrCreateRoom(const std::string& lobbyName, const std::string& roomName,
                          const std::string& pluginName, const std::optional<RoomOptions>& roomOptions,
                          bool IsPublicRoom);
    void JoinRandomRoom(const std::string& lobbyName, const std::string& roomName,
                        const std::string& pluginName, const std::optional<RoomOptions>& roomOptions,
                        bool IsPublicRoom);
    void JoinRoom(const std::optional<std::string>& RoomId, const std::optional<std::string>& LobbyId,
                  const std::optional<RoomOptions>& roomOptions);
    void ReJoinRoom(const std::optional<std::string>& LobbyId, const std::optional<std::string>& RoomId);
    void SwitchRoom(const std::optional<std::string>& LobbyId, const std::optional<std::string>& RoomId);
    void LeaveRoom(const std::optional<std::string>& LobbyId, const std::optional<std::string>& RoomId);

    // One API request: posts the enciphered envelope as the form field "Data" to ApiUrl (null
    // or empty: BaseURL) and raises exactly one reply on EventResponse, with Type API. Run it
    // on a component's scheduler; it ends without a reply if that component goes away first.
    // `replyData` says what records the reply's Data holds, to read them with the envelope.
    engine::Routine RaiseAPI(std::string method, wire::JsonValue data, std::optional<std::string> ApiUrl,
                             int ActionCode, wire::ValueReading replyData = {});
    // Turns the outcome of one request into the envelope raised on EventResponse: `content` is
    // the reply's cipher text when Status is true, `Message` the failure when it is false.
    void OnAPIResponse(const std::string& method, const std::optional<std::string>& content, bool Status,
                       const std::optional<std::string>& Message, const wire::ValueReading& replyData = {});

protected:
    // Activation: the settings into Constant, then a fresh hub connection.
    void OnEnable() override;
    // The device's network monitor.
    void Update() override;
    void OnDisable() override;

    // Notifications of the hub connection.
    virtual void OnConnected(HubClient& connection);
    virtual void OnClosed(HubClient& connection);
    virtual void OnError(HubClient& connection, const std::string& error);
    virtual void OnReconnecting(HubClient& connection);
    virtual void OnReconnected(HubClient& connection);
    virtual void OnStateChanged(HubClient& connection, engine::ConnectionStates oldState,
                                engine::ConnectionStates newState);

    // Replies to user and room requests; the room steps are for a subclass to provide.
    virtual void OnUserConnected(LobbyInfo info);
    virtual void OnConnectUserFailed(LobbyInfo info);
    virtual void OnRoomJoined(RoomInfo info);
    virtual void OnRoomJoinFailed(RoomInfo info);
    virtual void OnSwitchRoom(RoomInfo info);
    virtual void OnLeaveRoom(RoomInfo info);

private:
    void Subscribe();
    void RegisterClientMethods();

    // Receive steps of the client methods.
    void OnEventResponse(const engine::HubMethodCall& call);
    void OnBroadcastResponse(const engine::HubMethodCall& call);
    void OnConnectUser(const engine::HubMethodCall& call);
    void OnConnectUserFailed(const engine::HubMethodCall& call);
    void OnRoomJoined(const engine::HubMethodCall& call);
    void OnRoomJoinFailed(const engine::HubMethodCall& call);
    void OnSwitchRoom(const engine::HubMethodCall& call);
    void OnLeaveRoom(const engine::HubMethodCall& call);

    // Timer steps.
    void OnCloseReconnect();
    void InternetConnectionToast();
    void StopReconnectTimer();

    std::unique_ptr<HubClient> m_signalR;
    bool m_isOfflineMode = false;
    bool m_isDisconnectToInternet = false;
    Callback m_onConnected;
    FailureCallback m_onFailedToConnect;
    Callback m_onDisconnected;
    bool m_isDisconnected = false;

    InvokeId m_reconnectTimer = 0;
    InvokeId m_internetToastTimer = 0;
    engine::Subscriptions m_hubSubscriptions;
};
