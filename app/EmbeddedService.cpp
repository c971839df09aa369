#include "app/EmbeddedService.h"

#include <iostream>
#include <span>

#include "engine/crypto/Hash.h"
#include "engine/device/File.h"
#include "engine/store/KeyStore.h"
#include "service/Service.h"

EmbeddedService::EmbeddedService() = default;

EmbeddedService::~EmbeddedService() {
    Stop();
}

engine::Result<std::string> EmbeddedService::KeyText(const std::string& name) {
    auto key = engine::KeyStore::GetOrCreate(name);
    if (!key) return engine::Failure(key.Error());
    // 24 random bytes as Base64 make 32 characters: an AES-256 key text of 192 bits.
    return engine::Convert::ToBase64String(std::span<const uint8_t>(key->data(), 24));
}

bool EmbeddedService::Start(const std::string& dataFolder, bool verbose) {
    auto apiKey = KeyText("service-api");
    auto gameKey = apiKey ? KeyText("service-game-server") : apiKey;
    if (!gameKey) {
        m_error = "the service keys could not be made: " + gameKey.Error();
        return false;
    }

    service::Settings settings;
    settings.Listen = "127.0.0.1:0";
    settings.ApiKey = *apiKey;
    settings.GameServerKey = *gameKey;
    settings.Database = engine::Path::Combine(dataFolder, "service.db");
    service::LogSink log = [verbose](std::string_view line) {
        if (verbose) std::cerr << "service: " << line << '\n';
    };
    m_service = std::make_unique<service::Service>(settings, nullptr, log);
    if (!m_service->Start()) {
        m_error = m_service->error();
        m_service.reset();
        return false;
    }

    const std::string url = m_service->url();
    m_settings = DeploymentSettings{};
    m_settings.serverAddress = m_service->host() + ":" + std::to_string(m_service->port());
    m_settings.IsAllowHttp = true;
    m_settings.BaseURL = url + settings.ApiPath;
    m_settings.API = settings.ApiKey;
    m_settings.GameServer = settings.GameServerKey;
    m_settings.BrandName = settings.BrandName;
    m_settings.ProbeURL = url + "/probe";
    m_settings.IpEchoURL = url + "/ip";
    m_settings.GuestOtp = settings.GuestOtp;
    return true;
}

void EmbeddedService::Stop() {
    if (m_service) m_service->Stop();
    m_service.reset();
}
