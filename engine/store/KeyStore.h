#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// Holds the keys that protect stored secrets: one random 256-bit key per name, in
// <data folder>/keystore/<name>.key, the folder accessible (0700) and the file readable
// (0600) by the user only. A key is created on first use; when two processes race to
// create it, both end up with the one that reached the disk first.
class KeyStore {
public:
    using Key = std::array<uint8_t, 32>;

    static Result<Key> GetOrCreate(const std::string& name);
    static std::string FolderPath();
};

}  // namespace engine
