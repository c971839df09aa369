#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/net/http/Forward.h"

// Looks up the device's public IP address once, when it starts, by asking an IP-echo service
// (an HTTP GET answered with the caller's address as plain text), and keeps it for the server
// manager's user record. A failed lookup is logged and leaves the address as it was; there is
// no retry. This platform has no multiplayer-networking identity to fall back on.
//
//     DeviceManager::SetIpEchoURL(settings.IpEchoURL);   // once, before the scene is built
//     std::optional<std::string> address = DeviceManager::Instance->IpAddress();
class DeviceManager : public engine::Component {
    ENGINE_COMPONENT(DeviceManager)

public:
    // Set when the component starts; reads null once it is destroyed.
    static engine::WeakRef<DeviceManager> Instance;

    // The IP-echo address of the deployment. The app sets it at start (the embedded reference
    // service answers on its "/ip" path); managers built afterwards use it.
    static void SetIpEchoURL(std::string url);
    static const std::string& IpEchoURL();

    // Taken from the setting when the component is made, not editable per scene.
    const std::string GET_IP_ADDRES_URL = IpEchoURL();

    // Null until a lookup succeeds; the body as the service sent it.
    const std::optional<std::string>& IpAddress() const { return m_ipAddress; }
    void SetIpAddress(std::optional<std::string> value) { m_ipAddress = std::move(value); }

    // Sends the request and starts the routine that waits for it.
    void GetIpAddress();
    engine::Routine WaitForRequest(std::shared_ptr<engine::HttpRequest> request);

protected:
    void Start() override;

private:
    std::optional<std::string> m_ipAddress;
};
