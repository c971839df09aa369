#pragma once
#include <optional>
#include <string>

namespace Orvel::Library {

// The run-time configuration of the server link. Every value comes from the deployment
// settings, copied in (trimmed) when the hub component becomes active; all are unset before.
// The two keys are secrets: never log or show them.
class Constant {
public:
    static inline std::optional<std::string> BaseURL;
    static inline std::optional<std::string> APIKey;
    static inline std::optional<std::string> GameServerKey;
    static inline std::optional<std::string> BrandName;
};

}  // namespace Orvel::Library
