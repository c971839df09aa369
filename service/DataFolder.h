#pragma once
#include <string>

#include "engine/core/Result.h"
#include "service/Settings.h"

namespace service {

// The folder a service keeps its files in when it runs on one machine without a deployment's
// settings: the embedded service in the app's data folder, brivane-service alone in its own
// (or the one --data names). Either finds the other's files, so an admin command reaches the
// service the app embeds.
//
//     DIR/service.db                        the store
//     DIR/keystore/service-api.key          the API key, random, made on first start (0600)
//     DIR/keystore/service-game-server.key  the key of the hub's messages
//     DIR/hub-token.key                     the hub's token key, beside the store
//
//     auto settings = service::DataFolder::LocalSettings(DataFolder::Default());
class DataFolder {
public:
    // $XDG_DATA_HOME/brivane-service, else ~/.local/share/brivane-service.
    static std::string Default();
    static std::string Database(const std::string& folder);
    // Makes `folder`, for the user alone, unless it is there.
    static engine::Result<void> Make(const std::string& folder);
    // Settings of a service whose store and keys are in `folder`, made (for the user alone)
    // when missing: the keys are made on first use and read back after. They are never logged.
    static engine::Result<Settings> LocalSettings(const std::string& folder);
};

}  // namespace service
