#pragma once
#include <string>

#include "engine/core/Result.h"
#include "net/wire/Record.h"

// One deployment as the client sees it: where the service is, the two channel keys, the brand,
// and the fixed addresses that are settings (connectivity probe, IP echo, store). The keys are
// secrets: never log or show them. Read from the deployment's JSON file, member names as
// written here; members left out keep these defaults.
struct DeploymentSettings {
    std::string serverAddress;  // host:port of the hub server
    bool IsAllowHttp = true;
    std::string BaseURL;  // the API endpoint
    std::string API;
    std::string GameServer;
    std::string BrandName = "Brivane";
    std::string ProbeURL;
    std::string IpEchoURL;
    std::string StoreWebAddress;
    // The store page the board's invitation links to; empty: the store page of this app at
    // StoreWebAddress, when that is set.
    std::string StoreLink;
    std::string GuestOtp = "7395";

    // Members the client does not use (the service's own) are skipped.
    static engine::Result<DeploymentSettings> FromJson(std::string_view json);
    // Fails naming what is missing for the client to reach a service.
    engine::Result<void> Check() const;
    // The store link as the invitation uses it.
    std::string ShareLink() const;
};
WIRE_RECORD(DeploymentSettings, serverAddress, IsAllowHttp, BaseURL, API, GameServer, BrandName, ProbeURL,
            IpEchoURL, StoreWebAddress, StoreLink, GuestOtp)
