#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "service/signalr/HubServerSettings.h"

namespace service {

// How one service runs. Read from the deployment's JSON file (the members the client shares
// keep the client's names: "API", "GameServer", "BrandName", "GuestOtp", "BaseURL",
// "serverAddress"), then from BRIVANE_* environment variables, which win. Keys are settings
// only: no key has a value in source, and none is ever logged.
struct Settings {
    // "host:port"; port 0 picks a free one. "Listen", else "serverAddress".
    std::string Listen = "127.0.0.1:0";
    // "ApiPath", else the path of "BaseURL".
    std::string ApiPath = "/api/app";
    std::string ApiKey;         // "API": 16, 24 or 32 bytes
    std::string GameServerKey;  // "GameServer": 16, 24 or 32 bytes
    // A file path (SQLite, the embedded default), or a "postgresql://" URI of a server that the
    // nodes of a farm share.
    std::string Database = "service.db";
    std::string BrandName = "Brivane";  // the lobby every user is placed in
    std::string GuestOtp = "7395";      // the one-time password of guest registration
    // The newest release: its version and the package file offered for download, until an
    // admin command stores others in the data file.
    std::string ReleaseVersion = "1.0";
    std::string Package;
    // "PublicURL": the address clients reach the service at, for links in replies; empty:
    // "http://" + the listening address.
    std::string PublicUrl;
    // Minutes east of UTC where the markets run; empty: this machine's offset at start.
    std::optional<int> UtcOffsetMinutes;
    double ScaleRatio = 1.0;
    std::string ContactJson;  // "Contact": the contact record as a JSON object
    // "Workers": threads that run the API's requests (password digests, the data file), each
    // with its own connection to the data file; 0: one per core, at least two.
    int Workers = 0;
    // "RegistrationsPerMinute": guest registrations one client address may make a minute (a
    // burst of that many, then one every 60/N s); 0: no limit. A phone registers once a start.
    int RegistrationsPerMinute = 30;
    // "HubTokenKey": the key the hub's connection and groups tokens are signed under (at least 16
    // bytes). Every node of a farm has the same, so that a client reconnects through any of them;
    // empty: a key kept beside the data file (or one for this run when the data is on a server).
    std::string HubTokenKey;
    // "Backplane": "redis://host:port", the Redis server through which the nodes of a farm pass
    // every hub message to each other; empty: the service runs alone.
    std::string Backplane;
    // "TrustedProxies": addresses of the fronts (a load balancer) whose X-Forwarded-For names the
    // client: whose turn a request waits for, whose registrations count, what /ip answers.
    std::vector<std::string> TrustedProxies;
    // "DrainSeconds": after SIGTERM, how long the requests under way may take before the service
    // exits regardless.
    double DrainSeconds = 10.0;
    signalr::HubServerSettings Hub;  // "KeepAlive", "DisconnectTimeout", "ConnectionTimeout", ...

    // Relative file names in a settings file are taken from the file's folder.
    static engine::Result<Settings> FromFile(const std::string& path);
    static engine::Result<Settings> FromJson(std::string_view json, const std::string& baseFolder = {});
    void ApplyEnvironment();
    // UtcOffsetMinutes, or this machine's offset now.
    int UtcOffset() const;
    // Workers, or the default for this machine.
    int WorkerCount() const;
    // Fails with what is wrong unless the service can start with these settings.
    engine::Result<void> Check() const;
};

}  // namespace service
