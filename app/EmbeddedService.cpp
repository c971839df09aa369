#include "app/EmbeddedService.h"

#include <iostream>

#include "service/ClientSettings.h"
#include "service/DataFolder.h"
#include "service/Service.h"

EmbeddedService::EmbeddedService() = default;

EmbeddedService::~EmbeddedService() {
    Stop();
}

bool EmbeddedService::Start(const std::string& dataFolder, bool verbose) {
    auto settings = service::DataFolder::LocalSettings(dataFolder);
    if (!settings) {
        m_error = settings.Error();
        return false;
    }
    settings->Listen = "127.0.0.1:0";
    // One user on this machine: a pool sized to its cores would hold a thread and a data-file
    // connection with its cache per core for nothing.
    if (settings->Workers == 0) settings->Workers = 2;
    service::LogSink log = [verbose](std::string_view line) {
        if (verbose) std::cerr << "service: " << line << '\n';
    };
    m_service = std::make_unique<service::Service>(*settings, nullptr, log);
    if (!m_service->Start()) {
        m_error = m_service->error();
        m_service.reset();
        return false;
    }
    auto client = DeploymentSettings::FromJson(service::ClientSettings::Json(*settings, m_service->url()));
    if (!client) {
        m_error = "the service's client settings do not read: " + client.Error();
        Stop();
        return false;
    }
    m_settings = std::move(*client);
    return true;
}

void EmbeddedService::Stop() {
    if (m_service) m_service->Stop();
    m_service.reset();
}
