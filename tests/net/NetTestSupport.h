#pragma once
// Fixtures shared by the server-link tests: a scripted hub client, the two test keys, and
// helpers to build a link component with its settings.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceProfile.h"
#include "engine/net/signalr/ConnectionStates.h"
#include "net/HubClient.h"
#include "net/SignalRConnection.h"
#include "net/wire/Encrypt.h"
#include "net/wire/Json.h"

namespace nettest {

// Test keys of the two channels (16 and 32 bytes: AES-128 and AES-256).
inline const std::string kApiKey = "0123456789abcdef";
inline const std::string kGameKey = "fedcba9876543210fedcba9876543210";

inline std::string Cipher(std::string_view plain, const std::string& key) {
    return *Encrypt::ToEncrypt(plain, key);
}
inline std::string Plain(std::string_view cipher, const std::string& key) {
    return *Encrypt::ToDecrypt(cipher, key);
}

// A hub client whose state moves only when the test says so. Open, Close and Reconnect are
// counted; MoveTo changes the state and raises what the engine's client raises for it.
class FakeHubClient final : public HubClient {
public:
    struct Sent {
        std::string hub;
        std::string method;
        std::vector<engine::HubValue> arguments;
    };

    FakeHubClient(std::string uri, std::vector<std::string> hubNames)
        : uri(std::move(uri)), hubNames(std::move(hubNames)) {}

    void Open() override { ++opens; }
    void Close() override { ++closes; }
    void Reconnect() override { ++reconnects; }
    engine::ConnectionStates State() const override { return state; }
    const std::string& Uri() const override { return uri; }
    void On(std::string_view hub, std::string_view method, ClientMethod handler) override {
        registered.push_back(std::string(hub) + "." + std::string(method));
        handlers[Lower(method)] = std::move(handler);
    }
    void Send(std::string_view hub, std::string method, std::vector<engine::HubValue> arguments) override {
        sent.push_back({std::string(hub), std::move(method), std::move(arguments)});
    }

    void MoveTo(engine::ConnectionStates next) {
        const engine::ConnectionStates previous = state;
        state = next;
        OnStateChanged.Raise(*this, previous, next);
        using S = engine::ConnectionStates;
        if (next == S::Connected) (previous == S::Reconnecting ? OnReconnected : OnConnected).Raise(*this);
        if (next == S::Reconnecting) OnReconnecting.Raise(*this);
        if (next == S::Closed) OnClosed.Raise(*this);
    }
    // A client-method call from the service with one argument.
    void Push(std::string_view method, const std::string& argument) {
        engine::HubMethodCall call{"Event", std::string(method), {engine::HubValue::String(argument)}};
        if (auto found = handlers.find(Lower(method)); found != handlers.end()) found->second(call);
    }
    // The same, enciphered under the game-server key.
    template <class T>
    void PushRecord(std::string_view method, const T& record) {
        Push(method, Cipher(wire::Serialize(record), kGameKey));
    }
    // The plain text of the one argument of sent call `index`.
    std::string SentPlain(size_t index = 0) const {
        return Plain(sent.at(index).arguments.at(0).AsString(), kGameKey);
    }

    std::string uri;
    std::vector<std::string> hubNames;
    engine::ConnectionStates state = engine::ConnectionStates::Initial;
    int opens = 0;
    int closes = 0;
    int reconnects = 0;
    std::vector<std::string> registered;
    std::vector<Sent> sent;

private:
    static std::string Lower(std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    }
    std::map<std::string, ClientMethod> handlers;
};

// Makes every link built from now on use a fake; `latest` is the newest one.
struct FakeHubClients {
    FakeHubClients() {
        SignalRConnection::SetHubClientFactory(
            [this](const std::string& uri,
                   const std::vector<std::string>& hubs) -> std::unique_ptr<HubClient> {
                auto client = std::make_unique<FakeHubClient>(uri, hubs);
                latest = client.get();
                return client;
            });
    }
    ~FakeHubClients() { SignalRConnection::SetHubClientFactory(nullptr); }
    FakeHubClients(const FakeHubClients&) = delete;
    FakeHubClients& operator=(const FakeHubClients&) = delete;

    FakeHubClient* latest = nullptr;
};

// The settings of a test deployment.
struct LinkSettings {
    std::string BrandName = "Brivane";
    std::string serverAddress = "127.0.0.1:5080";
    bool IsAllowHttp = true;
    std::string BaseURL = "http://127.0.0.1:9/api/app";
    std::string API = kApiKey;
    std::string GameServer = kGameKey;
};

// A root object with a link component of type T, its settings assigned before it wakes.
template <class T>
T* BuildLink(const LinkSettings& settings = {}) {
    engine::BuildScope scope;
    auto* object = engine::GameObject::Create("Link");
    auto* link = object->AddComponent<T>();
    link->BrandName = settings.BrandName;
    link->serverAddress = settings.serverAddress;
    link->IsAllowHttp = settings.IsAllowHttp;
    link->BaseURL = settings.BaseURL;
    link->API = settings.API;
    link->GameServer = settings.GameServer;
    return link;
}

// What the device reports of its network.
inline void SetOnline(bool online) {
    engine::DeviceProfile::Current().internetReachability =
        online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
               : engine::NetworkReachability::NotReachable;
}

}  // namespace nettest
