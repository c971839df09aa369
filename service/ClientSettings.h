#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "service/Settings.h"

namespace service {

// The settings file the client reads (brivane --settings FILE) to reach a service: the service's
// addresses, its two keys, the brand and the guest password, under the client's member names.
// It holds the keys, so it is written for its owner's eyes only.
//
//     auto url = ClientSettings::Url(settings);       // before the service runs
//     ClientSettings::Write(path, ClientSettings::Json(settings, *url));
class ClientSettings {
public:
    // The client's settings for a service of `settings` that clients reach at `url`
    // ("http://HOST:PORT").
    static std::string Json(const Settings& settings, const std::string& url);
    // Where clients will reach a service of `settings`: PublicURL, else "http://" + Listen;
    // nothing while Listen leaves the port to be picked at start.
    static std::optional<std::string> Url(const Settings& settings);
    // Writes `json` to `path`, readable and writable by its owner only.
    static engine::Result<void> Write(const std::string& path, std::string_view json);
};

}  // namespace service
