#pragma once
#include <cstdint>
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
    // How long the client waits on the network, in seconds: to connect, for the next byte of a
    // reply, and for a whole API request or image; every request ends by them.
    double ConnectTimeout = 5;
    double StallTimeout = 10;
    double RequestTimeout = 30;
    // The largest API reply and image accepted, in bytes; a larger one is refused as soon as
    // its length is known or its bytes pass the cap.
    int64_t MaxReplyBytes = 8 << 20;
    int64_t MaxImageBytes = 8 << 20;

    // Members the client does not use (the service's own) are skipped.
    static engine::Result<DeploymentSettings> FromJson(std::string_view json);
    // Fails naming what is missing for the client to reach a service.
    engine::Result<void> Check() const;
    // The store link as the invitation uses it.
    std::string ShareLink() const;
};
WIRE_RECORD(DeploymentSettings, serverAddress, IsAllowHttp, BaseURL, API, GameServer, BrandName, ProbeURL,
            IpEchoURL, StoreWebAddress, StoreLink, GuestOtp, ConnectTimeout, StallTimeout, RequestTimeout,
            MaxReplyBytes, MaxImageBytes)
