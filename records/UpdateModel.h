/*
 * Keeps a link and a version for iOS and for Android side by side, with a single forced-update
 * flag for both.
 */
#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The current release of the application.
struct UpdateModel {
    std::optional<std::string> IOSAppLink;
    std::optional<std::string> AndroidAppLink;
    // Versions are text: compared as plain strings, "1.10" would sort before "1.9".
    std::optional<std::string> AndroidAppVersion;
    std::optional<std::string> IOSAppVersion;
    bool IsForcefulUpdate = false;

    bool operator==(const UpdateModel&) const = default;
};
WIRE_RECORD(UpdateModel, IOSAppLink, AndroidAppLink, AndroidAppVersion, IOSAppVersion, IsForcefulUpdate)
