/*
 * Parses a deployment's JSON, tests the values and picks the link for invitations; FromJson runs
 * no checks itself, so Check has to be called on its result.
 */
#include "scenes/DeploymentSettings.h"

#include "net/wire/Json.h"
#include "startup/SplashController.h"

engine::Result<DeploymentSettings> DeploymentSettings::FromJson(std::string_view json) {
    return wire::Deserialize<DeploymentSettings>(json);
}

engine::Result<void> DeploymentSettings::Check() const {
    using engine::Failure;
    if (serverAddress.empty()) return Failure("serverAddress is not set");
    if (BaseURL.empty()) return Failure("BaseURL is not set");
    // An empty key fails here too. The message names the key by comparing addresses and leaves its
    // content out.
    for (const auto* key : {&API, &GameServer}) {
        const size_t n = key->size();
        if (n != 16 && n != 24 && n != 32)
            return Failure(std::string(key == &API ? "API" : "GameServer") +
                           " must be a key of 16, 24 or 32 bytes");
    }
    // Negated so that NaN, for which seconds > 0 is false, is refused along with zero and negative
    // values.
    for (double seconds : {ConnectTimeout, StallTimeout, RequestTimeout})
        if (!(seconds > 0))
            return Failure("ConnectTimeout, StallTimeout and RequestTimeout must be positive");
    if (MaxReplyBytes <= 0 || MaxImageBytes <= 0)
        return Failure("MaxReplyBytes and MaxImageBytes must be positive");
    return {};
}

std::string DeploymentSettings::ShareLink() const {
    return StoreLink.empty() ? SplashController::StorePageAddress(StoreWebAddress) : StoreLink;
}
