#pragma once
#include <memory>
#include <string>

#include "scenes/DeploymentSettings.h"

namespace service {
class Service;
}

// The embedded default deployment: the reference service inside the app, on a free loopback
// port, with its store and its two keys in the app's data folder, laid out as any service's data
// folder is (service/DataFolder.h), so that brivane-service --data <that folder> reaches it.
// The keys are made on the first run (random, in files only the user may read) and reused after;
// they are never logged.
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

private:
    std::unique_ptr<service::Service> m_service;
    DeploymentSettings m_settings;
    std::string m_error;
};
