/*
 * Asks the IP-echo service for the device's address in a coroutine and stores the text of a
 * successful reply, which ServerManager::ConnectUser later puts in the user record.
 */
#include "net/DeviceManager.h"

#include <utility>

#include "common/Colors.h"
#include "common/Extensions.h"
#include "engine/core/Log.h"
#include "engine/net/http/HttpRequest.h"
#include "shell/ApplicationManager.h"

engine::WeakRef<DeviceManager> DeviceManager::Instance;

namespace {
// A function-local static is built on first use, so the setting can be written before any
// DeviceManager exists.
std::string& IpEchoSetting() {
    static std::string url;
    return url;
}
}  // namespace

void DeviceManager::SetIpEchoURL(std::string url) {
    IpEchoSetting() = std::move(url);
}

const std::string& DeviceManager::IpEchoURL() {
    return IpEchoSetting();
}

void DeviceManager::Start() {
    Instance = this;
    // Offline at start, no request goes out and the address stays null unless GetIpAddress or
    // SetIpAddress is called later.
    if (ApplicationManager::GetInternetStatus()) GetIpAddress();
}

void DeviceManager::GetIpAddress() {
    StartCoroutine(WaitForRequest(engine::HttpRequest::Get(GET_IP_ADDRES_URL)));
}

engine::Routine DeviceManager::WaitForRequest(std::shared_ptr<engine::HttpRequest> request) {
    co_await request->SendWebRequest();
    if (request->result() == engine::HttpRequest::Result::Success) {
        m_ipAddress = request->text();
        engine::Log::Info(Orvel::Library::Extensions::Colored("IpAddress:::::", Orvel::Library::Colors::red) +
                          *m_ipAddress);
    } else {
        engine::Log::Info("Network adapter not responding...:::" + request->error());
    }
}
