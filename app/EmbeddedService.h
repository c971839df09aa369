#pragma once
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "scenes/DeploymentSettings.h"

namespace service {
class Service;
}

// The embedded default deployment: the reference service inside the app, on a free loopback
// port, with its data and its two keys in the app's data folder. The keys are made on the
// first run from the engine's key store (random, in files only the user may read) and reused
// after; they are never logged.
class EmbeddedService {
public:
    EmbeddedService();
    ~EmbeddedService();
    EmbeddedService(const EmbeddedService&) = delete;
    EmbeddedService& operator=(const EmbeddedService&) = delete;

    // Starts the service with its files under `dataFolder`; false with error() when it cannot.
    bool Start(const std::string& dataFolder, bool verbose);
    void Stop();
    const std::string& error() const { return m_error; }

    // How the client reaches the running service.
    const DeploymentSettings& settings() const { return m_settings; }

    // A key text of 32 characters for `name`, made once and kept in the key store.
    static engine::Result<std::string> KeyText(const std::string& name);

private:
    std::unique_ptr<service::Service> m_service;
    DeploymentSettings m_settings;
    std::string m_error;
};
